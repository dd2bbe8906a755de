// Message boxes: always a line on standard error, and an SDL box as well when a display can show
// one, so a run without a screen reports its error and carries on instead of waiting.
//
// SDL shows the box from a child process it forks (and may first try a helper program it forks
// and runs). That child must end with the program: every process forked while a box is being
// shown asks the kernel to be killed when its parent dies (a fork handler, since SDL's fork is
// not ours). And SDL's parent waits for the child without looking at signals, so a termination
// request would wait for the box: while the box is up our own handler takes SIGTERM and SIGINT,
// ends the box's process, and hands the signal on to the handler it replaced once SDL returns.
#include "sdl_backend.h"

#include "sdl_video.h"

#include <SDL.h>

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>

namespace zd::win32 {
namespace {

// Shared with the box's processes (a shared mapping survives fork), so a child can say who it is.
struct BoxState {
    volatile sig_atomic_t active;
    volatile sig_atomic_t signal;
    volatile pid_t parent;
    volatile pid_t child;
};

BoxState *boxState() {
    static BoxState *const state = [] {
        void *page = mmap(nullptr, sizeof(BoxState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return page == MAP_FAILED ? nullptr : static_cast<BoxState *>(page);
    }();
    return state;
}

// Runs in every child forked by this process, at once: only while a box is being shown does it do
// anything (async-signal-safe calls only).
void afterForkInChild() {
    BoxState *s = boxState();
    if (s == nullptr || !s->active) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died before the request was made.
    if (getppid() != s->parent || s->signal) _exit(1);
    s->child = getpid();
}

void onTermination(int sig) {
    BoxState *s = boxState();
    s->signal = sig;
    if (s->child > 0) kill(s->child, SIGKILL);
}

// Shows the box; a SIGTERM or SIGINT that comes meanwhile ends it and is then delivered as usual.
void showBox(Uint32 flags, const char *caption, const char *text) {
    BoxState *s = boxState();
    static const bool registered = s != nullptr && pthread_atfork(nullptr, nullptr, afterForkInChild) == 0;
    if (!registered) {
        SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
        return;
    }
    s->signal = 0;
    s->child = 0;
    s->parent = getpid();
    struct sigaction ours {
    }, oldTerm{}, oldInt{};
    ours.sa_handler = onTermination;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &ours, &oldTerm);
    sigaction(SIGINT, &ours, &oldInt);
    s->active = 1;
    SDL_ShowSimpleMessageBox(flags, caption, text, nullptr);
    s->active = 0;
    s->child = 0;
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
    if (s->signal) raise(s->signal);
}

}  // namespace

int SdlBackend::messageBox(HWND, const char *text, const char *caption, UINT type) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
    std::fflush(stderr);
    if (!headlessDriver()) {
        Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
        UINT icon = type & MB_ICONMASK;
        if (icon == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
        else if (icon == MB_ICONWARNING) flags = SDL_MESSAGEBOX_WARNING;
        showBox(flags, caption, text);
    }
    // One button is shown whatever the type asks; it counts as the affirmative answer.
    return (type & 0xF) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace zd::win32
