/*
 * Turns the player's argument list into a PreviewArgs in one pass from left to right. Blank words
 * are dropped first, so every later index counts only real words. The first word left must equal
 * the marker, and the options and the path may then follow in any order. The first problem ends
 * the parse with its reason in error, which a successful parse leaves untouched.
 */
#include "tools/preview/previewargs.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace qeromux::preview {

namespace {

bool isBlank(const std::string &text)
{
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isspace(c) != 0; });
}

// Whole decimal number within [low, high]; no sign, no blanks, no trailing text.
std::optional<long> parseNumber(const std::string &text, long low, long high)
{
    // from_chars would accept a leading minus, so the first character must be a digit: "-5" stops
    // here.
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // "12a" leaves end short of the text's end, and a number too large for long sets ec; both are
    // refused like an out-of-range value.
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<PreviewArgs> parsePreviewArgs(const std::vector<std::string> &args,
                                            const std::string &marker, std::string &error)
{
    std::vector<std::string> words;
    for (const std::string &arg : args) {
        if (!isBlank(arg))
            words.push_back(arg);
    }
    if (words.empty() || words.front() != marker) {
        error = "missing or wrong marker argument";
        return std::nullopt;
    }

    PreviewArgs result;
    bool havePath = false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        const std::string &word = words[i];
        if (word == "-ss" || word == "-x" || word == "-y") {
            if (i + 1 >= words.size()) {
                error = "option " + word + " needs a value";
                return std::nullopt;
            }
            // The next word is taken as the value whatever it looks like, so "-ss -x" reports a
            // bad value for -ss. A repeated option overwrites the earlier one.
            const std::string &valueText = words[++i];
            // An hour-long clip has 3600 seconds; a day is far beyond any source.
            const std::optional<long> value = word == "-ss" ? parseNumber(valueText, 0, 100L * 24 * 3600)
                                                            : parseNumber(valueText, 16, 8192);
            if (!value) {
                error = "bad value for " + word + ": " + valueText;
                return std::nullopt;
            }
            if (word == "-ss")
                result.startSeconds = *value;
            else if (word == "-x")
                result.width = static_cast<int>(*value);
            else
                result.height = static_cast<int>(*value);
        } else if (!havePath && !(word.size() > 1 && word.front() == '-')) {
            // A lone "-" counts as a path; longer words starting with a dash, and a second path,
            // are refused below.
            result.path = word;
            havePath = true;
        } else {
            error = "unexpected argument: " + word;
            return std::nullopt;
        }
    }
    if (!havePath) {
        error = "no file given";
        return std::nullopt;
    }
    return result;
}

} // namespace qeromux::preview
