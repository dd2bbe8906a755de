// Another program on the desktop, for the tests that move the focus away from ours and back: a
// window that fills the screen (so wherever the pointer goes, it is over this one) and says on
// stdout, one line each, what the display server tells it: "shown", "fills the screen" (once its
// window covers the whole display, where its coordinates are the screen's), "focus", "unfocus",
// "enter", "leave", "motion X Y". It ends on SIGTERM or when its window is closed.
#include <SDL.h>

#include <cstdio>

namespace {

void say(const char *line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

void report(const SDL_Event &e) {
    if (e.type == SDL_MOUSEMOTION) {
        std::printf("motion %d %d\n", e.motion.x, e.motion.y);
        std::fflush(stdout);
        return;
    }
    if (e.type != SDL_WINDOWEVENT) return;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_SHOWN: say("shown"); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: say("focus"); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: say("unfocus"); break;
    case SDL_WINDOWEVENT_ENTER: say("enter"); break;
    case SDL_WINDOWEVENT_LEAVE: say("leave"); break;
    default: break;
    }
}

}  // namespace

int main(int, char **) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "other client: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window *window = SDL_CreateWindow("Other", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 320, 240,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer *renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "other client: %s\n", SDL_GetError());
        return 1;
    }
    // Frames keep coming so that a compositor maps the window and keeps its frame callbacks going.
    bool fills = false;
    for (bool running = true; running;) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) running = false;
            report(e);
        }
        SDL_Rect screen;
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (!fills && SDL_GetDisplayBounds(0, &screen) == 0 && w == screen.w && h == screen.h) {
            fills = true;
            say("fills the screen");
        }
        SDL_SetRenderDrawColor(renderer, 40, 90, 160, 255);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_Delay(10);
    }
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
