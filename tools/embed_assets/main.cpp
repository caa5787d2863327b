// Turns the interface build folder into C++ source: usage
//   lunavera_embed_assets <folder> <output.cpp> <qualified function name>
// The output is rewritten only when its content changes, so unchanged files do not rebuild.
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "embedder.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: lunavera_embed_assets <folder> <output.cpp> <function>\n";
        return 2;
    }
    try {
        const std::filesystem::path output = argv[2];
        const std::string source =
            lunavera::embedder::generate_source(lunavera::embedder::read_folder(argv[1]), argv[3]);
        std::ifstream current(output, std::ios::binary);
        if (current && std::string(std::istreambuf_iterator<char>(current), {}) == source) return 0;
        current.close();
        const std::filesystem::path partial = output.string() + ".partial";
        {
            std::ofstream out(partial, std::ios::binary | std::ios::trunc);
            out << source;
            if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
        }
        std::filesystem::rename(partial, output);
    } catch (const std::exception& error) {
        std::cerr << "lunavera_embed_assets: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
