// Fuzz target for the .shd file loader: any file splits without reading past its bytes, every
// section handed on is text of the file that starts after its marker's line breaks, its line value
// counts the line feeds before it, and a file in which no marker is found is handed on not at all.
#include "renderer/testing/RecordingRenderer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

void showError(const char *) {}

namespace {

const char *const kMarkers[3] = {"[Vertex shader]", "[Geometry shader]", "[Fragment shader]"};

class SplitChecker : public RecordingRenderer {
public:
    std::string file;
    int calls = 0;
    ShaderID createShader(const char *vs, const char *gs, const char *fs, int vsLine, int gsLine, int fsLine,
                          const char *header, const char *, const char *) override {
        ++calls;
        const char *texts[3] = {vs, gs, fs};
        const int lines[3] = {vsLine, gsLine, fsLine};
        // The file as C string functions see it: up to its first zero byte.
        const std::string visible(file.c_str());
        for (int i = 0; i < 3; ++i) {
            const size_t marker = visible.find(kMarkers[i]);
            if ((marker == std::string::npos) != (texts[i] == nullptr)) std::abort();
            if (!texts[i]) continue;
            size_t start = marker + std::strlen(kMarkers[i]);
            while (start < file.size() && (file[start] == '\r' || file[start] == '\n')) ++start;
            const std::string text(texts[i]);
            if (file.compare(start, text.size(), text) != 0) std::abort();
            int feeds = 0;
            for (size_t k = 0; k < start; ++k) feeds += file[k] == '\n';
            if (feeds != lines[i]) std::abort();
        }
        if ((header != nullptr) != (!file.empty() && file[0] != '[')) std::abort();
        if (header && file.compare(0, std::strlen(header), header) != 0) std::abort();
        return nextHandle++;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const int fd = memfd_create("fuzz.shd", 0);
    static const std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size)) return 0;
    SplitChecker renderer;
    renderer.file.assign(reinterpret_cast<const char *>(data), size);
    renderer.loadShader(path.c_str());
    bool anyMarker = false;
    const std::string visible(renderer.file.c_str());
    for (const char *m : kMarkers) anyMarker = anyMarker || visible.find(m) != std::string::npos;
    if (renderer.calls != (anyMarker ? 1 : 0)) std::abort();
    return 0;
}
