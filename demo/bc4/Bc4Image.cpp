// Whole pictures: tiles in, blocks out in the order of the demo's 256x256 block target, so the
// blocks the shader writes can be compared with these word for word.
#include "demo/bc4/Bc4ShaderCopy.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>

namespace bc4 {

void gatherTile(const uint8_t *texels, size_t width, size_t x, size_t y, uint8_t tile[16]) {
    for (size_t r = 0; r < 4; r++)
        for (size_t c = 0; c < 4; c++) tile[r * 4 + c] = texels[(y + r) * width + x + c];
}

static uint64_t encodeOne(const uint8_t tile[16], Encoder encoder) {
    switch (encoder) {
    case Encoder::MinMax: return encodeBlockMinMax(tile);
    case Encoder::LikeShader: return encodeBlockLikeShader(tile);
    case Encoder::Optimal: return encodeBlockOptimal(tile);
    }
    return 0;
}

// The tile whose top-left texel is (x, y), texels past the right or bottom edge taken from the
// last column or row.
static void gatherEdgeTile(const uint8_t *texels, size_t width, size_t height, size_t x, size_t y, uint8_t tile[16]) {
    if (x + 4 <= width && y + 4 <= height) {
        for (size_t r = 0; r < 4; r++) std::memcpy(tile + 4 * r, texels + (y + r) * width + x, 4);
        return;
    }
    for (size_t r = 0; r < 4; r++)
        for (size_t c = 0; c < 4; c++)
            tile[r * 4 + c] = texels[std::min(y + r, height - 1) * width + std::min(x + c, width - 1)];
}

namespace {

// Worker threads made once, at the first call that needs them. A job is a counter of bands that
// the caller and up to threads - 1 workers draw from; a worker takes a seat when it wakes for a
// new job, and the caller closes the seats and waits for the seated ones once it finds no band
// left.
class BandPool {
public:
    // Set while this thread runs a job's bands: a call from inside a band runs its bands on this
    // thread, and never tries the lock that the job's caller may be holding.
    static thread_local bool runningBands;

    ~BandPool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : workers_) t.join();
    }

    // False when another job holds the pool.
    bool run(size_t bands, unsigned threads, const std::function<void(size_t)> &work) {
        std::unique_lock<std::mutex> busy(callMutex_, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            while (workers_.size() + 1 < threads) {
                try {
                    workers_.emplace_back([this] { serve(); });
                } catch (const std::system_error &) {
                    break;  // no more threads to be had: the ones there are do the work
                }
            }
            work_ = &work;
            bands_ = bands;
            next_ = 0;
            seats_ = threads - 1;
            generation_++;
        }
        wake_.notify_all();
        drain();
        std::unique_lock<std::mutex> lock(mutex_);
        seats_ = 0;
        done_.wait(lock, [this] { return seated_ == 0; });
        work_ = nullptr;
        return true;
    }

private:
    void drain() {
        runningBands = true;
        for (size_t band; (band = next_.fetch_add(1)) < bands_;) (*work_)(band);
        runningBands = false;
    }

    void serve() {
        uint64_t seen = 0;
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            if (seats_ == 0) continue;
            seats_--;
            seated_++;
            lock.unlock();
            drain();
            lock.lock();
            if (--seated_ == 0) done_.notify_all();
        }
    }

    std::mutex callMutex_, mutex_;
    std::condition_variable wake_, done_;
    std::vector<std::thread> workers_;
    const std::function<void(size_t)> *work_ = nullptr;
    size_t bands_ = 0;
    std::atomic<size_t> next_{0};
    unsigned seats_ = 0, seated_ = 0;
    uint64_t generation_ = 0;
    bool stopping_ = false;
};

thread_local bool BandPool::runningBands = false;

}  // namespace

void forEachBand(size_t bands, unsigned threads, const std::function<void(size_t)> &work) {
    threads = unsigned(std::clamp<size_t>(std::min<size_t>(threads, bands), 1, 256));
    static BandPool pool;
    if (threads > 1 && !BandPool::runningBands && pool.run(bands, threads, work)) return;
    for (size_t band = 0; band < bands; band++) work(band);
}

std::vector<uint64_t> encodePicture(const uint8_t *texels, size_t width, size_t height, Encoder encoder,
                                    unsigned threads) {
    if (texels == nullptr || width == 0 || height == 0) return {};
    const size_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    std::vector<uint64_t> blocks(blocksX * blocksY);

    // Bands of whole rows of blocks, some 256 blocks or more each: enough bands to keep every
    // thread busy to the end, and each band writes one run of blocks of its own.
    const size_t rowsPerBand = std::max<size_t>(1, 256 / blocksX);
    const size_t bands = (blocksY + rowsPerBand - 1) / rowsPerBand;
    forEachBand(bands, threads, [&](size_t band) {
        const size_t first = band * rowsPerBand * blocksX;
        const size_t end = std::min(blocksY, (band + 1) * rowsPerBand) * blocksX;
        if (encoder == Encoder::LikeShader &&
            encodePictureBlocksLikeShader(texels, width, height, first, end, &blocks[first]))
            return;
        // The tiles go to the encoder in runs of a fixed size, without allocating. The picture and
        // its size in locals: the tiles' bytes could alias what the captures refer to.
        const uint8_t *const picture = texels;
        const size_t w = width, h = height;
        constexpr size_t kRun = 256;
        Texels tiles[kRun];
        for (size_t at = first; at < end; at += kRun) {
            const size_t count = std::min(kRun, end - at);
            for (size_t i = 0, bx = at % blocksX, by = at / blocksX; i < count; i++) {
                gatherEdgeTile(picture, w, h, bx * 4, by * 4, tiles[i]);
                if (++bx == blocksX) bx = 0, by++;
            }
            if (encoder == Encoder::LikeShader) {
                encodeBlocksLikeShader(tiles, count, &blocks[at]);
            } else {
                for (size_t i = 0; i < count; i++) blocks[at + i] = encodeOne(tiles[i], encoder);
            }
        }
    });
    return blocks;
}

std::vector<uint64_t> encodeImage(const uint8_t *texels, size_t width, size_t height, Encoder encoder,
                                  unsigned threads) {
    if (width % 4 != 0 || height % 4 != 0) return {};
    return encodePicture(texels, width, height, encoder, threads);
}

std::vector<uint64_t> encodeImageLikeShader(const uint8_t *texels, size_t width, size_t height) {
    return encodeImage(texels, width, height, Encoder::LikeShader);
}

uint64_t imageSquaredError(const uint8_t *texels, size_t width, size_t height, const std::vector<uint64_t> &blocks) {
    if (texels == nullptr || width % 4 != 0 || height % 4 != 0 || blocks.size() != (width / 4) * (height / 4))
        return UINT64_MAX;
    uint64_t error = 0;
    for (size_t by = 0; by < height / 4; by++) {
        for (size_t bx = 0; bx < width / 4; bx++) {
            uint8_t tile[16];
            gatherTile(texels, width, bx * 4, by * 4, tile);
            error += blockSquaredError(blocks[by * (width / 4) + bx], tile);
        }
    }
    return error;
}

double imagePsnr(const uint8_t *texels, size_t width, size_t height, const std::vector<uint64_t> &blocks) {
    uint64_t error = imageSquaredError(texels, width, height, blocks);
    if (error == UINT64_MAX) return std::numeric_limits<double>::quiet_NaN();
    return psnrFromSquaredError(error, uint64_t(width) * height);
}

}  // namespace bc4
