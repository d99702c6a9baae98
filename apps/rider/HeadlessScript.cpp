/*
 * Turns script text into a list of typed steps, or into one error text that names the line. Each
 * line is split into words, the words become one Action, and the Action is stored with its line
 * number. The helpers know nothing of line numbers: they return a plain error or no value, and
 * parse adds the place. The first error ends the parse, and no partial script comes back. Nothing
 * is performed here, so view names, statuses and snapshot paths pass through unchecked.
 */
#include "HeadlessScript.h"

#include "platform/foundation/Paths.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <sstream>

namespace tavo::app {

namespace {

// Splits a line into words; quoted words keep their spaces. Returns an error text on a bad quote.
std::variant<std::vector<std::string>, std::string> words(std::string_view line)
{
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
            continue;
        }
        // A # opens a comment only where a word would start: a#b stays one word, and inside quotes
        // # is plain text.
        if (line[i] == '#')
            break;
        std::string word;
        // Quotes count only at the start of a word, and the closing quote ends it, so "a"b gives
        // two words. An empty pair of quotes gives an empty word, which still counts as an
        // argument.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash takes the next character as it is, so \n gives n and not a line
                // break. At the very end of the line it has nothing to take, and the text is
                // reported as unclosed.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed)
                return std::string("a quoted text has no closing quote");
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
                word += line[i++];
        }
        result.push_back(std::move(word));
    }
    return result;
}

std::optional<double> number(const std::string& text)
{
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number: from_chars stops at the x of 12x without an error, and
    // only the end test refuses it.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::chrono::nanoseconds> duration(const std::string& text)
{
    std::string digits = text;
    double unit = 1;
    // The ms test comes first because 250ms also ends with s. There digits is 250 and unit 1e-3,
    // so the result is 250 * 1e-3 * 1e9 = 250000000 ns; a bare 250 has no unit and is refused.
    if (text.ends_with("ms")) {
        digits = text.substr(0, text.size() - 2);
        unit = 1e-3;
    } else if (text.ends_with("s")) {
        digits = text.substr(0, text.size() - 1);
    } else {
        return std::nullopt;
    }
    auto value = number(digits);
    if (!value || *value < 0)
        return std::nullopt;
    return std::chrono::nanoseconds(static_cast<long long>(*value * unit * 1e9));
}

// Needs at least one word, which parse ensures by skipping empty lines. A known verb with a wrong
// argument count matches no branch and falls through to the kVerbs search; a malformed argument is
// answered in the verb's own branch.
std::variant<HeadlessScript::Action, std::string> parseStep(const std::vector<std::string>& w)
{
    const std::string& verb = w[0];
    auto expect = [&](std::size_t count) { return w.size() == count + 1; };
    if (verb == "screen" && expect(1)) {
        // Splits 375x667 at its first x. A missing side, as in 375x, is no number and is refused
        // like a zero or negative one.
        auto x = w[1].find('x');
        if (x != std::string::npos) {
            auto width = number(w[1].substr(0, x));
            auto height = number(w[1].substr(x + 1));
            if (width && height && *width > 0 && *height > 0)
                return HeadlessScript::SetScreen { { *width, *height } };
        }
        return std::string("screen takes WIDTHxHEIGHT, as 375x667");
    }
    if (verb == "tap" && expect(1))
        return HeadlessScript::TapView { w[1] };
    if (verb == "hold" && expect(2)) {
        if (auto d = duration(w[2]))
            return HeadlessScript::Hold { w[1], *d };
        return std::string("hold takes a view and how long, as hold \"dispatch.cancel\" 1.5s");
    }
    if (verb == "tap-at" && expect(2)) {
        auto x = number(w[1]);
        auto y = number(w[2]);
        if (x && y)
            return HeadlessScript::TapPoint { { *x, *y } };
        return std::string("tap-at takes two numbers");
    }
    if (verb == "drag" && expect(4)) {
        auto x1 = number(w[1]);
        auto y1 = number(w[2]);
        auto x2 = number(w[3]);
        auto y2 = number(w[4]);
        if (x1 && y1 && x2 && y2)
            return HeadlessScript::Drag { { *x1, *y1 }, { *x2, *y2 } };
        return std::string("drag takes four numbers: from x y, to x y");
    }
    if (verb == "type" && expect(1))
        return HeadlessScript::Type { w[1] };
    if (verb == "key" && expect(1)) {
        if (w[1] == "backspace")
            return HeadlessScript::Key { HeadlessScript::Key::Name::Backspace };
        if (w[1] == "return")
            return HeadlessScript::Key { HeadlessScript::Key::Name::Return };
        return std::string("key takes backspace or return");
    }
    if (verb == "advance" && expect(1)) {
        if (auto d = duration(w[1]))
            return HeadlessScript::Advance { *d };
        return std::string("advance takes a duration, as 1.5s or 250ms");
    }
    if (verb == "wait" && expect(2)) {
        if (auto d = duration(w[2]))
            return HeadlessScript::Wait { w[1], *d };
        return std::string("wait takes a view and a time limit, as wait \"done\" 5s");
    }
    if (verb == "wait-tap" && expect(2)) {
        if (auto d = duration(w[2]))
            return HeadlessScript::WaitTap { w[1], *d };
        return std::string("wait-tap takes a view and a time limit, as wait-tap \"done\" 5s");
    }
    if (verb == "wait-status" && expect(2)) {
        if (auto d = duration(w[2]))
            return HeadlessScript::WaitStatus { w[1], *d };
        return std::string("wait-status takes a rider status and a time limit, as wait-status Looking 20s");
    }
    if (verb == "snapshot" && expect(1))
        return HeadlessScript::Snapshot { w[1] };
    if (verb == "read" && expect(1))
        return HeadlessScript::Read { w[1] };
    if (verb == "rate" && expect(1)) {
        if (w[1].size() == 1 && w[1][0] >= '1' && w[1][0] <= '5')
            return HeadlessScript::Rate { w[1][0] - '0' };
        return std::string("rate takes 1 to 5 stars");
    }
    if (verb == "sign-out" && expect(0))
        return HeadlessScript::SignOut {};
    // Has to list each verb handled above: one left out would be called an unknown step when only
    // its argument count is wrong.
    static const char* const kVerbs[] = { "screen", "tap", "hold", "tap-at", "drag", "type", "key", "advance", "wait",
        "wait-tap", "wait-status", "snapshot", "read", "rate", "sign-out" };
    for (auto* known : kVerbs) {
        if (verb == known)
            return "wrong number of arguments for " + verb;
    }
    return "unknown step \"" + verb + "\"";
}

} // namespace

std::variant<HeadlessScript, std::string> HeadlessScript::parse(
    std::string_view text, std::filesystem::path baseDirectory)
{
    HeadlessScript script;
    script.baseDirectory = std::move(baseDirectory);
    std::istringstream lines { std::string(text) };
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counts blank and comment lines too, so that an error names the line as an editor shows
        // it.
        ++number;
        auto split = words(line);
        if (auto error = std::get_if<std::string>(&split))
            return "line " + std::to_string(number) + ": " + *error;
        auto& w = std::get<std::vector<std::string>>(split);
        if (w.empty())
            continue;
        auto step = parseStep(w);
        if (auto error = std::get_if<std::string>(&step))
            return "line " + std::to_string(number) + ": " + *error;
        // Looks at the steps stored so far, so blank lines and comments may come before screen,
        // but a second screen is refused as well.
        if (std::holds_alternative<SetScreen>(std::get<Action>(step)) && !script.steps.empty())
            return "line " + std::to_string(number) + ": screen must be the first step";
        script.steps.push_back({ number, std::get<Action>(step) });
    }
    return script;
}

std::variant<HeadlessScript, std::string> HeadlessScript::load(const std::filesystem::path& file)
{
    auto text = platform::readFile(file);
    if (!text)
        return "cannot read the script " + file.string();
    return parse(*text, file.parent_path());
}

} // namespace tavo::app
