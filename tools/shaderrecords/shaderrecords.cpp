// shaderrecords OUT_FOLDER DATA_FOLDER FILE.shd...: the compiled records of a program's own shader
// files, made at build time and installed beside the program (the folder the compiler searches
// after the user's cache, ShaderCache.h). Each file is loaded from DATA_FOLDER under the name the
// program gives it, through the renderer's own loadShader on the recording device, and the
// renderer's built-in shader is made too; the compiler's cache, pointed at OUT_FOLDER, stores what
// those compiles make. The keys are therefore exactly the ones the program looks up: the same
// stage texts and line directives, file names, profiles and flags, and the same compiler. Records
// of an earlier run are removed first, so the folder holds only what this build makes.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "renderer/Direct3D10Renderer.h"
#include "zd_d3d10_recording.h"

namespace {

bool endsWith(const std::string &s, const char *suffix) {
    const size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// Only entries and their temporary files: the folder may be one a person pointed at by mistake.
bool clearRecords(const std::string &folder) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return false;
    bool ok = true;
    while (dirent *e = readdir(dir)) {
        const std::string name = e->d_name;
        if (endsWith(name, ".zsc") || name.find(".zsc.") != std::string::npos)
            ok = unlink((folder + "/" + name).c_str()) == 0 && ok;
    }
    closedir(dir);
    return ok;
}

// Installed records are read by every user of the program and written by none.
void makeReadOnly(const std::string &folder) {
    DIR *dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent *e = readdir(dir))
        if (endsWith(e->d_name, ".zsc")) chmod((folder + "/" + e->d_name).c_str(), 0444);
    closedir(dir);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: shaderrecords OUT_FOLDER DATA_FOLDER FILE.shd...\n");
        return 2;
    }
    std::string out = argv[1];
    if (out.empty() || out[0] != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return 1;
        out = std::string(cwd) + "/" + out;
    }
    mkdir(out.c_str(), 0755);
    if (!clearRecords(out)) {
        std::fprintf(stderr, "shaderrecords: cannot clear %s\n", out.c_str());
        return 1;
    }
    // Set before the first compile reads it.
    setenv("ZANDORIA_SHADER_CACHE", out.c_str(), 1);
    if (chdir(argv[2]) != 0) {
        std::fprintf(stderr, "shaderrecords: no folder %s\n", argv[2]);
        return 1;
    }
    bool ok = true;
    {
        zd::test::RecordingDevice device;
        device.setRecording(false);
        Direct3D10Renderer renderer(&device);
        for (int i = 3; i < argc; ++i) {
            if (renderer.loadShader(argv[i]) == HANDLE_NONE) {
                std::fprintf(stderr, "shaderrecords: %s does not compile\n", argv[i]);
                ok = false;
            }
        }
        // The immediate helpers' shader, which the interface font and every widget draw with.
        const float vertices[6] = {0, 0, 1, 0, 0, 1};
        const float white[4] = {1, 1, 1, 1};
        renderer.drawColored(PRIMITIVE_TRIANGLE_LIST, vertices, 3, HANDLE_NONE, HANDLE_NONE, white);
    }
    makeReadOnly(out);
    return ok ? 0 : 1;
}
