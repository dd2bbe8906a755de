// The fixture of the shaderrun tests: shader files written to a temporary folder, drawn by the
// tool, and the DDS it writes read back.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "image/Image.h"

namespace zd::test {

inline const char kFullScreen[] =
    "[Vertex shader]\n"
    "float4 main(uint id : SV_VertexID) : SV_Position {\n"
    "    float2 uv = float2((id << 1) & 2, id & 2);\n"
    "    return float4(uv.x * 2 - 1, 1 - uv.y * 2, 0, 1);\n"
    "}\n"
    "[Fragment shader]\n";

class ShaderRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/zd-shaderrun.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + folder + "'").c_str()); }

    std::string write(const std::string &name, const std::string &text) {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    // Runs the tool; returns its exit status and keeps what it wrote to stderr.
    int run(const std::string &arguments) {
        const std::string err = folder + "/stderr.txt";
        // A tool that blocks (on a FIFO, say) is stopped and exits 124 instead of hanging the suite.
        const std::string command = std::string("timeout 60 '") + ZD_SHADERRUN + "' " + arguments + " 2>'" + err + "'";
        const int status = std::system(command.c_str());
        std::ifstream in(err);
        std::stringstream text;
        text << in.rdbuf();
        errors = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Draws `pixelStage` after the full-screen vertex stage into a float target.
    bool draw(const std::string &pixelStage, const std::string &options, Image &out) {
        const std::string shd = write("case.shd", kFullScreen + pixelStage);
        const std::string dds = folder + "/out.dds";
        if (run("'" + shd + "' '" + dds + "' " + options) != 0) return false;
        return out.loadDDS(dds.c_str());
    }
    // The first pixel of an RGBA32UI file shaderrun wrote: its words follow the 148 bytes of the
    // header and its DX10 extension, whose DXGI format must say R32G32B32A32_UINT.
    static bool integerPixel(const std::string &path, uint32_t (&out)[4]) {
        std::ifstream in(path, std::ios::binary);
        uint8_t bytes[148 + 16];
        if (!in.read(reinterpret_cast<char *>(bytes), sizeof bytes)) return false;
        uint32_t dxgi;
        std::memcpy(&dxgi, bytes + 128, 4);
        std::memcpy(out, bytes + 148, 16);
        return std::memcmp(bytes, "DDS ", 4) == 0 && dxgi == 3;
    }
    // Draws `pixelStage` (writing uint4) after the full-screen vertex stage into a 1x1 RGBA32UI
    // target; the first word is returned.
    bool firstWord(const std::string &pixelStage, const std::string &options, uint32_t &word) {
        const std::string shd = write("case.shd", kFullScreen + pixelStage);
        const std::string dds = folder + "/int.dds";
        uint32_t w[4];
        if (run("'" + shd + "' '" + dds + "' --size 1x1 --format RGBA32UI " + options) != 0 || !integerPixel(dds, w))
            return false;
        word = w[0];
        return true;
    }
    static ::testing::AssertionResult pixelIs(const Image &image, int x, int y, const float (&want)[4],
                                              float tolerance = 1e-4f) {
        const float *p = reinterpret_cast<const float *>(image.getPixels(0)) + (size_t(y) * image.width + x) * 4;
        for (int c = 0; c < 4; ++c)
            if (std::fabs(p[c] - want[c]) > tolerance)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << p[0] << ", " << p[1]
                                                     << ", " << p[2] << ", " << p[3];
        return ::testing::AssertionSuccess();
    }

    std::string folder, errors;
};

}  // namespace zd::test
