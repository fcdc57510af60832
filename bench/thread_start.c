/* What a thread costs on this machine, the floor under what --jobs can
   gain in a run of milliseconds: the time to make a thread
   (pthread_create), the time until the new thread runs, and the time until
   a thread sleeping on a condition variable runs after it is signalled.
   Each is measured RUNS times, one thread at a time, and printed as the
   median and the 90th percentile, in microseconds.
   Usage: thread_start RUNS */
#include <pthread.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e6 + t.tv_nsec * 1e-3;
}

static atomic_int running;
static atomic_int signalled;
static double started_at, woke_at;
static pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t wake = PTHREAD_COND_INITIALIZER;

/* Notes when it runs, then sleeps until signalled and notes when it woke. */
static void *helper(void *unused) {
  (void)unused;
  started_at = now_us();
  pthread_mutex_lock(&mutex);
  atomic_store(&running, 1);
  while (!atomic_load(&signalled)) pthread_cond_wait(&wake, &mutex);
  pthread_mutex_unlock(&mutex);
  woke_at = now_us();
  return NULL;
}

static int ascending(const void *a, const void *b) {
  const double x = *(const double *)a, y = *(const double *)b;
  return (x > y) - (x < y);
}

static void print(const char *what, double *t, int n) {
  qsort(t, (size_t)n, sizeof *t, ascending);
  printf("  %-34s median %6.0f us   90th percentile %6.0f us\n", what, t[n / 2], t[(9 * n) / 10]);
}

int main(int argc, char **argv) {
  const int runs = argc > 1 ? atoi(argv[1]) : 50;
  if (runs < 1) return 2;
  double *made = malloc(sizeof(double) * (size_t)runs);
  double *runs_after = malloc(sizeof(double) * (size_t)runs);
  double *wakes_after = malloc(sizeof(double) * (size_t)runs);
  if (!made || !runs_after || !wakes_after) return 1;
  for (int r = 0; r < runs; ++r) {
    atomic_store(&running, 0);
    atomic_store(&signalled, 0);
    pthread_t t;
    const double start = now_us();
    if (pthread_create(&t, NULL, helper, NULL) != 0) return 1;
    made[r] = now_us() - start;
    while (!atomic_load(&running)) {
    }
    runs_after[r] = started_at - start;
    /* Let the helper fall asleep, then wake it. */
    pthread_mutex_lock(&mutex);
    pthread_mutex_unlock(&mutex);
    const double until = now_us() + 2000;
    while (now_us() < until) {
    }
    pthread_mutex_lock(&mutex);
    const double signal = now_us();
    atomic_store(&signalled, 1);
    pthread_cond_signal(&wake);
    pthread_mutex_unlock(&mutex);
    pthread_join(t, NULL);
    wakes_after[r] = woke_at - signal;
  }
  print("pthread_create returns after", made, runs);
  print("the new thread runs after", runs_after, runs);
  print("a sleeping thread runs after signal", wakes_after, runs);
  return 0;
}
