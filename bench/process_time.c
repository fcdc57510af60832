/* Times whole processes that take a deck on standard input, each started
   directly (fork and exec, no shell between), the listing thrown away: for
   processes of a millisecond, the start of a shell and its subtraction are
   as large as what is measured. The programs are started in turns, so that
   a change of the machine's load falls on all of them; one line per program
   with the median and the minimum of its runs, in seconds.
   Usage: process_time RUNS DECK PROGRAM... */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static double seconds_of_one_run(const char *program, const char *deck) {
  struct timespec start, end;
  clock_gettime(CLOCK_MONOTONIC, &start);
  const pid_t child = fork();
  if (child == 0) {
    const int in = open(deck, O_RDONLY), out = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0) _exit(127);
    execl(program, program, (char *)NULL);
    _exit(127);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) ||
      WEXITSTATUS(status) == 127) {
    fprintf(stderr, "process_time: %s could not be run\n", program);
    exit(1);
  }
  clock_gettime(CLOCK_MONOTONIC, &end);
  return (double)(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
}

static int ascending(const void *a, const void *b) {
  const double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: process_time RUNS DECK PROGRAM...\n");
    return 2;
  }
  const int runs = atoi(argv[1]), programs = argc - 3;
  if (runs < 1) return 2;
  double *times = malloc(sizeof *times * (size_t)runs * (size_t)programs);
  if (times == NULL) return 1;
  for (int p = 0; p < programs; ++p) seconds_of_one_run(argv[3 + p], argv[2]); /* warm-up */
  for (int r = 0; r < runs; ++r)
    for (int p = 0; p < programs; ++p)
      times[p * runs + r] = seconds_of_one_run(argv[3 + p], argv[2]);
  for (int p = 0; p < programs; ++p) {
    double *mine = times + p * runs;
    qsort(mine, (size_t)runs, sizeof *mine, ascending);
    printf("%.6f %.6f\n", mine[runs / 2], mine[0]);
  }
  free(times);
  return 0;
}
