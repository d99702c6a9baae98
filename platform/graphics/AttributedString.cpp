/*
 * Stores text as consecutive runs, each with one set of attributes. Appending extends the last run
 * when the attributes match. A change of attributes splits runs at both ends of its range, edits
 * the whole runs between, then merges equal neighbours again. Offsets and lengths count bytes, not
 * characters.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>

namespace platform {

AttributedString::AttributedString(std::string text, const TextAttributes& attributes)
{
    if (!text.empty())
        m_runs.push_back({ std::move(text), attributes });
}

void AttributedString::append(std::string_view text, const TextAttributes& attributes)
{
    if (text.empty())
        return;
    if (!m_runs.empty() && m_runs.back().attributes == attributes)
        m_runs.back().text.append(text);
    else
        m_runs.push_back({ std::string(text), attributes });
}

void AttributedString::append(const AttributedString& other)
{
    for (const auto& run : other.m_runs)
        append(run.text, run.attributes);
}

void AttributedString::setAttributes(std::size_t start, std::size_t length, const TextAttributes& attributes)
{
    updateAttributes(start, length, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::updateAttributes(
    std::size_t start, std::size_t length, const std::function<void(TextAttributes&)>& change)
{
    const std::size_t total = this->length();
    if (start >= total || length == 0)
        return;
    // Clamping the length to what is left keeps the sum from overflowing: with 10 bytes, start 4
    // and the largest length, end is 4 + 6 = 10.
    const std::size_t end = std::min(total, start + std::min(length, total - start));
    splitAt(start);
    splitAt(end);
    std::size_t offset = 0;
    for (auto& run : m_runs) {
        // After the two splits no run straddles either end, so a run's first offset decides for
        // all of it.
        if (offset >= start && offset < end)
            change(run.attributes);
        offset += run.text.size();
    }
    merge();
}

std::string AttributedString::string() const
{
    std::string s;
    for (const auto& run : m_runs)
        s += run.text;
    return s;
}

std::size_t AttributedString::length() const
{
    std::size_t n = 0;
    for (const auto& run : m_runs)
        n += run.text.size();
    return n;
}

std::optional<TextAttributes> AttributedString::attributesAt(std::size_t offset) const
{
    if (m_runs.empty())
        return std::nullopt;
    std::size_t runStart = 0;
    for (const auto& run : m_runs) {
        if (offset < runStart + run.text.size())
            return run.attributes;
        runStart += run.text.size();
    }
    // An offset at or past the end takes the last run's attributes.
    return m_runs.back().attributes;
}

void AttributedString::splitAt(std::size_t offset)
{
    std::size_t runStart = 0;
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        std::size_t runEnd = runStart + m_runs[i].text.size();
        // An offset on a run boundary needs no cut, and the strict comparisons keep empty runs
        // out. Cutting "abcdef" at 2 leaves "ab" here and inserts "cdef" after it.
        if (offset > runStart && offset < runEnd) {
            Run tail { m_runs[i].text.substr(offset - runStart), m_runs[i].attributes };
            m_runs[i].text.resize(offset - runStart);
            m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
            return;
        }
        runStart = runEnd;
    }
}

void AttributedString::merge()
{
    std::vector<Run> merged;
    for (auto& run : m_runs) {
        // Compares with the last merged run, so a whole series of equal runs collapses into one.
        if (!merged.empty() && merged.back().attributes == run.attributes)
            merged.back().text += run.text;
        else
            merged.push_back(std::move(run));
    }
    m_runs = std::move(merged);
}

} // namespace platform
