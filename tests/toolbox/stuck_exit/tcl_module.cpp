// A double of the full Scilab's Tcl module as its exit hangs: the library's
// destructor clears the flag the loop thread runs on and joins it, and the
// wake-up the loop waits for to see the flag never comes. The names are
// Scilab's, which the watcher looks for.
#include <atomic>
#include <pthread.h>
#include <sched.h>

#define EXPORTED extern "C" __attribute__((visibility("default")))

EXPORTED pthread_mutex_t wakeUpLock = PTHREAD_MUTEX_INITIALIZER;
EXPORTED pthread_cond_t wakeUp = PTHREAD_COND_INITIALIZER;

namespace {
pthread_t loopThread;
bool loopStarted = false;
std::atomic<bool> tkStarted{true};
bool looping = false;

void* loop(void*) {
    pthread_mutex_lock(&wakeUpLock);
    looping = true;
    while (tkStarted) pthread_cond_wait(&wakeUp, &wakeUpLock);
    pthread_mutex_unlock(&wakeUpLock);
    return nullptr;
}
}  // namespace

EXPORTED void startTclLoop() {
    loopStarted = pthread_create(&loopThread, nullptr, loop, nullptr) == 0;
    // Once the lock is free with looping set, the loop waits in pthread_cond_wait.
    for (bool waiting = false; loopStarted && !waiting; sched_yield()) {
        pthread_mutex_lock(&wakeUpLock);
        waiting = looping;
        pthread_mutex_unlock(&wakeUpLock);
    }
}

EXPORTED __attribute__((destructor)) void CloseTCLsci() {
    tkStarted = false;
    if (loopStarted && pthread_join(loopThread, nullptr) == 0) loopStarted = false;
}
