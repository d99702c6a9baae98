#include "platform/foundation/RegularExpression.h"

#include <unicode/unistr.h>
#include <unicode/uregex.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <cctype>
#include <climits>
#include <new>

namespace platform {

namespace {

struct RegexCloser {
    void operator()(URegularExpression* regex) const { uregex_close(regex); }
};
using RegexHandle = std::unique_ptr<URegularExpression, RegexCloser>;

// The UTF-16 offset of every byte offset of a UTF-8 text that begins a code point (and of its
// end). Malformed bytes count as one replacement character each, as ICU reads them.
std::vector<std::size_t> utf16Offsets(std::string_view text)
{
    std::vector<std::size_t> offsets(text.size() + 1, 0);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t length = static_cast<int32_t>(text.size());
    int32_t at = 0;
    std::size_t units = 0;
    while (at < length) {
        int32_t start = at;
        UChar32 c;
        U8_NEXT(bytes, at, length, c);
        std::size_t width = c >= 0x10000 ? 2 : 1;
        // Bytes inside a code point map to its start: matches never end there.
        for (int32_t i = start; i < at; ++i)
            offsets[static_cast<std::size_t>(i)] = units;
        units += width;
    }
    offsets[text.size()] = units;
    return offsets;
}

// The match `matcher` stands on, with `utf16` from utf16Offsets(text).
RegularExpression::Match currentMatch(URegularExpression& matcher, std::string_view text,
    std::size_t groupCount, const std::vector<std::size_t>& utf16)
{
    RegularExpression::Match match;
    match.groups.reserve(groupCount + 1);
    for (std::size_t g = 0; g <= groupCount; ++g) {
        UErrorCode status = U_ZERO_ERROR;
        int64_t start = uregex_start64(&matcher, static_cast<int32_t>(g), &status);
        int64_t end = uregex_end64(&matcher, static_cast<int32_t>(g), &status);
        // A group that did not take part reports -1.
        if (U_FAILURE(status) || start < 0 || end < start) {
            match.groups.emplace_back(std::nullopt);
            continue;
        }
        auto from = static_cast<std::size_t>(start);
        auto to = static_cast<std::size_t>(end);
        RegularExpression::Group group;
        group.bytes = { from, to - from };
        group.utf16 = { utf16[from], utf16[to] - utf16[from] };
        group.text = std::string(text.substr(from, to - from));
        match.groups.emplace_back(std::move(group));
    }
    return match;
}

} // namespace

struct RegularExpression::Impl {
    std::string pattern;
    Options options { Options::None };
    RegexHandle regex; // Never matched with directly: each call works on its own clone.
    std::size_t groupCount { 0 };

    // A matcher of our own over `text`, which must outlive it. ICU matchers keep their state in
    // the regex object, so sharing one between threads is not safe; a clone shares the compiled
    // pattern and costs little.
    RegexHandle matcher(std::string_view text) const
    {
        UErrorCode status = U_ZERO_ERROR;
        RegexHandle clone(uregex_clone(regex.get(), &status));
        // The text is read in place as UTF-8, so ICU's positions are byte offsets into it. The
        // matcher keeps its own shallow clone of the UText, so ours may close at once.
        UText utf8 = UTEXT_INITIALIZER;
        utext_openUTF8(&utf8, text.data(), static_cast<int64_t>(text.size()), &status);
        uregex_setUText(clone.get(), &utf8, &status);
        utext_close(&utf8);
        if (U_FAILURE(status))
            throw std::bad_alloc();
        return clone;
    }
};

const std::optional<RegularExpression::Group>& RegularExpression::Match::group(std::size_t index) const
{
    static const std::optional<Group> kNone;
    return index < groups.size() ? groups[index] : kNone;
}

std::optional<RegularExpression> RegularExpression::create(
    std::string_view pattern, Options options, std::string* error)
{
    if (pattern.size() > INT32_MAX) {
        if (error)
            *error = "pattern too long";
        return std::nullopt;
    }
    uint32_t flags = 0;
    if (options & Options::CaseInsensitive)
        flags |= UREGEX_CASE_INSENSITIVE;
    if (options & Options::DotMatchesLineSeparators)
        flags |= UREGEX_DOTALL;
    if (options & Options::AnchorsMatchLines)
        flags |= UREGEX_MULTILINE;
    if (options & Options::IgnoreMetacharacters)
        flags |= UREGEX_LITERAL;

    // uregex_open keeps its own copy of the pattern, so nothing here needs to outlive it.
    icu::UnicodeString utf16Pattern = icu::UnicodeString::fromUTF8(
        icu::StringPiece(pattern.data(), static_cast<int32_t>(pattern.size())));
    UParseError parseError {};
    UErrorCode status = U_ZERO_ERROR;
    RegexHandle regex(
        uregex_open(utf16Pattern.getBuffer(), utf16Pattern.length(), flags, &parseError, &status));
    if (U_FAILURE(status)) {
        if (error) {
            *error = u_errorName(status);
            if (parseError.offset >= 0)
                *error += " at offset " + std::to_string(parseError.offset);
        }
        return std::nullopt;
    }
    auto impl = std::make_shared<Impl>();
    impl->pattern = std::string(pattern);
    impl->options = options;
    impl->groupCount = static_cast<std::size_t>(uregex_groupCount(regex.get(), &status));
    impl->regex = std::move(regex);
    return RegularExpression(std::move(impl));
}

RegularExpression::RegularExpression(std::shared_ptr<const Impl> impl)
    : m_impl(std::move(impl))
{
}

RegularExpression::~RegularExpression() = default;

const std::string& RegularExpression::pattern() const
{
    return m_impl->pattern;
}
RegularExpression::Options RegularExpression::options() const
{
    return m_impl->options;
}
std::size_t RegularExpression::numberOfCaptureGroups() const
{
    return m_impl->groupCount;
}

std::optional<RegularExpression::Match> RegularExpression::firstMatch(std::string_view text) const
{
    auto matcher = m_impl->matcher(text);
    UErrorCode status = U_ZERO_ERROR;
    if (!uregex_findNext(matcher.get(), &status) || U_FAILURE(status))
        return std::nullopt;
    return currentMatch(*matcher, text, m_impl->groupCount, utf16Offsets(text));
}

std::vector<RegularExpression::Match> RegularExpression::matches(std::string_view text) const
{
    std::vector<Match> found;
    auto matcher = m_impl->matcher(text);
    std::vector<std::size_t> utf16; // Built at the first match: texts without one need none.
    UErrorCode status = U_ZERO_ERROR;
    while (uregex_findNext(matcher.get(), &status) && U_SUCCESS(status)) {
        if (utf16.empty())
            utf16 = utf16Offsets(text);
        found.push_back(currentMatch(*matcher, text, m_impl->groupCount, utf16));
    }
    return found;
}

std::size_t RegularExpression::numberOfMatches(std::string_view text) const
{
    auto matcher = m_impl->matcher(text);
    std::size_t count = 0;
    UErrorCode status = U_ZERO_ERROR;
    while (uregex_findNext(matcher.get(), &status) && U_SUCCESS(status))
        ++count;
    return count;
}

std::string RegularExpression::stringByReplacingMatches(
    std::string_view text, std::string_view templateString) const
{
    auto found = matches(text);
    if (found.empty())
        return std::string(text);

    // Digits after "$" are read while the number still names a group, so "$12" with one group
    // is group 1 followed by "2".
    std::size_t groupCount = m_impl->groupCount;
    auto expand = [&](const Match& match, std::string& out) {
        for (std::size_t i = 0; i < templateString.size(); ++i) {
            char c = templateString[i];
            if (c == '\\' && i + 1 < templateString.size()) {
                out.push_back(templateString[++i]);
                continue;
            }
            if (c != '$' || i + 1 >= templateString.size()
                || !std::isdigit(static_cast<unsigned char>(templateString[i + 1]))) {
                out.push_back(c);
                continue;
            }
            std::size_t number = static_cast<std::size_t>(templateString[++i] - '0');
            while (i + 1 < templateString.size()
                && std::isdigit(static_cast<unsigned char>(templateString[i + 1]))) {
                std::size_t longer = number * 10 + static_cast<std::size_t>(templateString[i + 1] - '0');
                if (longer > groupCount)
                    break;
                number = longer;
                ++i;
            }
            if (const auto& group = match.group(number))
                out += group->text;
        }
    };

    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const auto& match : found) {
        out.append(text.substr(copied, match.whole().bytes.location - copied));
        expand(match, out);
        copied = match.whole().bytes.end();
    }
    out.append(text.substr(copied));
    return out;
}

} // namespace platform
