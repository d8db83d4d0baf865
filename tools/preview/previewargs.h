#pragma once

#include <optional>
#include <string>
#include <vector>

// The player's command line, as the converter writes it:
//   <marker> -ss <N> -x <width> -y <height> <path> [blank]
namespace qeromux::preview {

struct PreviewArgs {
    long startSeconds = 0;
    int width = 320;
    int height = 240;
    std::string path;
};

// Parses argv[1..]. On failure returns nothing and puts a short reason into error.
// Blank arguments (an empty or all-blank trailing word) are ignored.
std::optional<PreviewArgs> parsePreviewArgs(const std::vector<std::string> &args,
                                            const std::string &marker, std::string &error);

} // namespace qeromux::preview
