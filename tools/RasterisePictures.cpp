// Renders the bundled SVG pictures at the scales the program draws at into one picture pack
// (platform/graphics/RasterPack.h), with the program's own SVG rendering, so that the running
// program reads the same pixels instead of rendering them. Run by the build:
//
//   tavo-rasterise-pictures --output build/resources/images/pictures.rasters --scales 1,2 a.svg b.svg
//
// A picture that does not render fails the build: the program would otherwise show none.

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/RasterPack.h"
#include "platform/graphics/SvgRendering.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

int usage()
{
    std::fputs("usage: tavo-rasterise-pictures --output PACK --scales 1,2 PICTURE.svg...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::path output;
    std::vector<int> scales;
    std::vector<std::filesystem::path> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--output" && i + 1 < argc) {
            output = argv[++i];
        } else if (argument == "--scales" && i + 1 < argc) {
            std::istringstream list(argv[++i]);
            for (std::string scale; std::getline(list, scale, ',');)
                scales.push_back(std::stoi(scale));
        } else if (argument.starts_with("--")) {
            return usage();
        } else {
            sources.emplace_back(argument);
        }
    }
    if (output.empty() || scales.empty())
        return usage();

    // Rendered on a few threads, each picture with a librsvg handle of its own.
    std::vector<platform::RasterPack::Picture> pictures(sources.size() * scales.size());
    std::atomic<std::size_t> next { 0 };
    std::atomic<bool> failed { false };
    auto work = [&] {
        for (std::size_t i = next++; i < pictures.size() && !failed; i = next++) {
            const auto& source = sources[i / scales.size()];
            const int scale = scales[i % scales.size()];
            auto image = platform::renderSvgFile(source, scale);
            if (!image) {
                std::fprintf(stderr, "tavo-rasterise-pictures: %s did not render at scale %d\n", source.c_str(), scale);
                failed = true;
                return;
            }
            pictures[i] = { source.stem().string(), std::move(image) };
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::clamp(std::thread::hardware_concurrency(), 1u, 3u); ++t)
        threads.emplace_back(work);
    for (auto& thread : threads)
        thread.join();
    if (failed)
        return 1;
    std::filesystem::create_directories(output.parent_path());
    if (auto written = platform::writeFileAtomically(output, platform::RasterPack::encode(pictures)); !written) {
        std::fprintf(stderr, "tavo-rasterise-pictures: %s\n", written.error().localizedDescription.c_str());
        return 1;
    }
    return 0;
}
