/*
 * Turns a visual format string into layout constraints in two stages. A recursive-descent parser
 * first reads the whole string into a list of elements and the connections around them, throwing a
 * Failure at the first mistake, which constraints() catches and returns as an error with a
 * position. Only then are the options checked and the constraints built: sizes first, then gaps in
 * reading order, then alignments. They gather in a local list that is returned at the very end, so
 * an error leaves no partial result.
 */
#include "platform/ui/VisualFormat.h"

#include "platform/ui/View.h"

#include <cctype>
#include <charconv>
#include <utility>
#include <variant>

namespace platform {

namespace {

// One condition of a parenthesised list, or the single number or metric between two dashes. The
// defaults carry meaning: an untouched Predicate says "equal to 0, required", which is how a flush
// connection is expressed.
struct Predicate {
    LayoutRelation relation { LayoutRelation::Equal };
    double constant { 0 };
    // For a view's size: the view whose size it equals (with the constant as an offset).
    std::shared_ptr<View> view;
    LayoutPriority priority { kLayoutPriorityRequired };
};

// What lies between two elements: the predicates of the gap; nullopt-like "standard" when a
// lone dash asks for the standard spacing.
struct Connection {
    // True once a dash has been read. It tells a dangling dash after the last view, which is an
    // error, from nothing at all, which is not.
    bool present { false };
    // The amount stays open while parsing, because it depends on the neighbours: kStandardSpacing
    // between views, kStandardSuperviewSpacing next to '|'.
    bool standard { false };
    std::vector<Predicate> predicates;
};

// Built only for a name whose entry in the views map is non-null, so later code dereferences view
// unchecked. An empty size list adds no size constraint.
struct Element {
    std::shared_ptr<View> view;
    std::vector<Predicate> size;
};

// Thrown by Parser::fail() to leave any depth of the parse at once; VisualFormat::constraints()
// catches it, so it does not reach callers.
struct Failure {
    std::string message;
    std::size_t position;
};

Error malformed(std::string message, std::size_t position)
{
    auto error = platformError(kPlatformErrorMalformed, std::move(message));
    error.userInfo[kVisualFormatErrorPositionKey] = std::to_string(position);
    return error;
}

// Works with a single cursor, m_pos. After parse() returns, elements has at least one entry and
// connections exactly one more than elements: "[a]-[b]" gives two elements and three connections,
// the outer two unused because neither side has a '|'. The text, metrics and views are only
// referred to and must outlive the parser. Nothing is reset, so each parser serves one parse()
// call.
class Parser {
public:
    Parser(std::string_view text, const VisualFormat::Metrics& metrics, const VisualFormat::Views& views)
        : m_text(text)
        , m_metrics(metrics)
        , m_views(views)
    {
    }

    bool horizontal { true };
    bool leadingSuperview { false };
    bool trailingSuperview { false };
    std::vector<Element> elements;
    // connections[i] lies before elements[i]; the last one after the last element.
    std::vector<Connection> connections;

    void parse()
    {
        skipBlanks();
        if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == ':') {
            char axis = m_text[m_pos];
            if (axis != 'H' && axis != 'V')
                fail("the orientation must be H: or V:");
            horizontal = axis == 'H';
            m_pos += 2;
        }
        skipBlanks();
        Connection before;
        if (peek('|')) {
            ++m_pos;
            leadingSuperview = true;
            before = parseConnection();
        }
        if (!peek('['))
            fail(atEnd() ? "expected a view" : "expected '[' to begin a view");
        // Pushed even without a '|', to keep connections[i] in front of elements[i]; constraints()
        // reads this one only when leadingSuperview is set.
        connections.push_back(std::move(before));
        for (;;) {
            elements.push_back(parseView());
            // Read before it is known what follows. Flush is fine at the end of the text, but a
            // dash there is an error, so the check has to wait.
            Connection next = parseConnection();
            skipBlanks();
            if (peek('[')) {
                connections.push_back(std::move(next));
                continue;
            }
            if (peek('|')) {
                ++m_pos;
                trailingSuperview = true;
                connections.push_back(std::move(next));
                skipBlanks();
                if (!atEnd())
                    fail("unexpected text after the closing '|'");
                return;
            }
            if (!atEnd())
                fail("expected a view or '|'");
            if (next.present)
                fail("a connection must end at a view or '|'");
            connections.push_back({});
            return;
        }
    }

    // The position reported is wherever the cursor stands, which is why callers that have already
    // read a name first set m_pos back to its start.
    [[noreturn]] void fail(std::string message) const { throw Failure { std::move(message), m_pos }; }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Moves past blanks even when the answer is false, so afterwards the cursor stands on the next
    // significant character or at the end.
    bool peek(char c)
    {
        skipBlanks();
        return !atEnd() && m_text[m_pos] == c;
    }
    void skipBlanks()
    {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
    }
    void expect(char c, const char* what)
    {
        if (!peek(c))
            fail(std::string("expected ") + what);
        ++m_pos;
    }

    static bool isNameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::string parseName()
    {
        skipBlanks();
        std::size_t start = m_pos;
        if (atEnd() || !isNameStart(m_text[m_pos]))
            fail("expected a name");
        while (!atEnd() && isNameChar(m_text[m_pos]))
            ++m_pos;
        return std::string(m_text.substr(start, m_pos - start));
    }

    // Scans ahead with a separate end index and moves m_pos only on success. Returning nullopt
    // therefore leaves the text untouched for a metric or view name to be tried.
    std::optional<double> parseNumber(bool allowSign)
    {
        skipBlanks();
        std::size_t start = m_pos;
        std::size_t end = m_pos;
        if (allowSign && end < m_text.size() && (m_text[end] == '-' || m_text[end] == '+'))
            ++end;
        while (end < m_text.size()
            && (std::isdigit(static_cast<unsigned char>(m_text[end])) || m_text[end] == '.'))
            ++end;
        if (end == start || (end == start + 1 && !std::isdigit(static_cast<unsigned char>(m_text[start]))))
            return std::nullopt;
        std::string_view digits = m_text.substr(start, end - start);
        // from_chars() accepts a leading minus but not a plus.
        if (digits.front() == '+')
            digits.remove_prefix(1);
        double value = 0;
        auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        // Comparing ptr with the end catches a partial read: "1.2.3" converts as 1.2 and leaves
        // ".3" over.
        if (ec != std::errc() || ptr != digits.data() + digits.size())
            fail("malformed number");
        m_pos = end;
        return value;
    }

    double metric(const std::string& name, std::size_t at)
    {
        auto it = m_metrics.find(name);
        if (it == m_metrics.end()) {
            m_pos = at;
            fail("'" + name + "' is not a key in the metrics dictionary");
        }
        return it->second;
    }

    // A number or a metric; in a view's size predicates also another view.
    void parseObject(Predicate& predicate, bool allowView)
    {
        if (auto number = parseNumber(true)) {
            predicate.constant = *number;
            return;
        }
        skipBlanks();
        std::size_t at = m_pos;
        if (atEnd() || !isNameStart(m_text[m_pos]))
            fail("expected a number, a metric or a view");
        std::string name = parseName();
        // Metrics win when a name is both a metric and a view.
        if (auto it = m_metrics.find(name); it != m_metrics.end()) {
            predicate.constant = it->second;
            return;
        }
        if (allowView) {
            if (auto it = m_views.find(name); it != m_views.end() && it->second) {
                predicate.view = it->second;
                return;
            }
            m_pos = at;
            fail("'" + name + "' is neither a metric nor a view");
        }
        // Reached only for a name that is not a metric, so this call always throws; it serves to
        // report the unknown key.
        metric(name, at);
    }

    Predicate parsePredicate(bool allowView)
    {
        Predicate predicate;
        skipBlanks();
        // Near the end of the text this yields a shorter piece that matches no operator. Without
        // an operator the relation stays Equal.
        auto twoChars = m_text.substr(m_pos, 2);
        if (twoChars == "==") {
            predicate.relation = LayoutRelation::Equal;
            m_pos += 2;
        } else if (twoChars == "<=") {
            predicate.relation = LayoutRelation::LessThanOrEqual;
            m_pos += 2;
        } else if (twoChars == ">=") {
            predicate.relation = LayoutRelation::GreaterThanOrEqual;
            m_pos += 2;
        }
        parseObject(predicate, allowView);
        if (peek('@')) {
            ++m_pos;
            std::size_t at = m_pos;
            double priority = 0;
            // No sign is allowed, so "@-5" goes on to parseName() and fails there. Numbers and
            // metrics then meet the same range check: "@750" passes, "@0" and "@1001" do not.
            if (auto number = parseNumber(false))
                priority = *number;
            else
                priority = metric(parseName(), at);
            if (priority <= 0 || priority > kLayoutPriorityRequired) {
                m_pos = at;
                fail("a priority must be above 0 and at most 1000");
            }
            predicate.priority = LayoutPriority(priority);
        }
        return predicate;
    }

    std::vector<Predicate> parsePredicateList(bool allowView)
    {
        expect('(', "'('");
        std::vector<Predicate> list;
        for (;;) {
            list.push_back(parsePredicate(allowView));
            if (peek(',')) {
                ++m_pos;
                continue;
            }
            expect(')', "',' or ')'");
            return list;
        }
    }

    // Returns one of three shapes: no dash gives a single default predicate; a dash directly
    // before '[', '|' or the end gives standard with no predicates; anything else gives explicit
    // predicates that a second dash must close.
    Connection parseConnection()
    {
        Connection connection;
        if (!peek('-')) {
            // Flush: nothing between the neighbours.
            connection.predicates.push_back({});
            return connection;
        }
        ++m_pos;
        connection.present = true;
        if (peek('[') || peek('|') || atEnd()) {
            connection.standard = true;
            return connection;
        }
        if (peek('(')) {
            connection.predicates = parsePredicateList(false);
        } else {
            Predicate predicate;
            std::size_t at = m_pos;
            // Signs are refused outside parentheses, where a dash is the connection itself; a
            // negative gap is written "-(-8)-".
            if (auto number = parseNumber(false))
                predicate.constant = *number;
            else if (!atEnd() && isNameStart(m_text[m_pos]))
                predicate.constant = metric(parseName(), at);
            else
                fail("expected a number, a metric or '(' after '-'");
            connection.predicates.push_back(predicate);
        }
        expect('-', "'-' to end the connection");
        return connection;
    }

    Element parseView()
    {
        expect('[', "'['");
        std::size_t at = m_pos;
        skipBlanks();
        at = m_pos;
        std::string name = parseName();
        auto it = m_views.find(name);
        if (it == m_views.end() || !it->second) {
            m_pos = at;
            fail("'" + name + "' is not a key in the views dictionary");
        }
        Element element { it->second, {} };
        if (peek('('))
            element.size = parsePredicateList(true);
        expect(']', "']' to end the view");
        return element;
    }

    std::string_view m_text;
    const VisualFormat::Metrics& m_metrics;
    const VisualFormat::Views& m_views;
    std::size_t m_pos { 0 };
};

// Takes a single bit, not a combined mask. Bits inside AlignmentMask that have no option give
// nullopt, which constraints() turns into an error.
std::optional<LayoutAttribute> alignmentAttribute(unsigned bit)
{
    using namespace LayoutFormatOptions;
    switch (bit) {
    case AlignAllLeft:
        return LayoutAttribute::Left;
    case AlignAllRight:
        return LayoutAttribute::Right;
    case AlignAllTop:
        return LayoutAttribute::Top;
    case AlignAllBottom:
        return LayoutAttribute::Bottom;
    case AlignAllLeading:
        return LayoutAttribute::Leading;
    case AlignAllTrailing:
        return LayoutAttribute::Trailing;
    case AlignAllCenterX:
        return LayoutAttribute::CenterX;
    case AlignAllCenterY:
        return LayoutAttribute::CenterY;
    case AlignAllLastBaseline:
        return LayoutAttribute::LastBaseline;
    case AlignAllFirstBaseline:
        return LayoutAttribute::FirstBaseline;
    default:
        return std::nullopt;
    }
}

} // namespace

// Returns 0 when the error carries no position, which looks the same as a problem at the first
// character.
std::size_t VisualFormat::errorPosition(const Error& error)
{
    auto it = error.userInfo.find(kVisualFormatErrorPositionKey);
    return it == error.userInfo.end() ? 0 : std::stoul(it->second);
}

Result<VisualFormat::Constraints> VisualFormat::constraints(
    std::string_view format, unsigned options, const Metrics& metrics, const Views& views)
{
    Parser parser(format, metrics, views);
    try {
        parser.parse();
    } catch (const Failure& failure) {
        return malformed(failure.message, failure.position);
    }
    auto fail
        = [](std::string message, std::size_t position) { return malformed(std::move(message), position); };

    std::vector<LayoutAttribute> alignments;
    // Each set bit is checked by itself, so alignments can be combined. The attribute must lie
    // across the layout's axis: AlignAllTop suits "H:" but is refused for "V:". Options have no
    // place in the string, so their errors carry position 0.
    for (unsigned bit = 1; bit <= LayoutFormatOptions::AlignmentMask; bit <<= 1) {
        if (!(options & bit))
            continue;
        auto attribute = alignmentAttribute(bit);
        if (!attribute)
            return fail("unknown alignment option", 0);
        if (isHorizontalAttribute(*attribute) == parser.horizontal)
            return fail(parser.horizontal
                    ? "options align the views on a horizontal edge, which a horizontal layout cannot do"
                    : "options align the views on a vertical edge, which a vertical layout cannot do",
                0);
        alignments.push_back(*attribute);
    }
    unsigned direction = options & LayoutFormatOptions::DirectionMask;
    // For a vertical string both flags stay false whatever the direction bits say. Right to left
    // sets both, since leftRight only means that the absolute edges Left and Right replace Leading
    // and Trailing.
    bool rightToLeft = parser.horizontal && direction == LayoutFormatOptions::DirectionRightToLeft;
    bool leftRight = parser.horizontal && direction != LayoutFormatOptions::DirectionLeadingToTrailing;

    // Where each element is entered from the one before and left toward the next.
    LayoutAttribute entry = LayoutAttribute::Top;
    LayoutAttribute exit = LayoutAttribute::Bottom;
    if (parser.horizontal) {
        entry = leftRight ? (rightToLeft ? LayoutAttribute::Right : LayoutAttribute::Left)
                          : LayoutAttribute::Leading;
        exit = leftRight ? (rightToLeft ? LayoutAttribute::Left : LayoutAttribute::Right)
                         : LayoutAttribute::Trailing;
    }
    LayoutAttribute size = parser.horizontal ? LayoutAttribute::Width : LayoutAttribute::Height;

    std::shared_ptr<View> superview;
    if (parser.leadingSuperview || parser.trailingSuperview) {
        // Both ends use the superview of the first view, so a trailing '|' ties the last view to
        // that same superview.
        superview = parser.elements.front().view->superview();
        if (!superview)
            return fail("'|' stands for the superview, but the first view has none", format.find('|'));
    }

    Constraints out;
    auto add = [&](std::shared_ptr<LayoutConstraint> constraint, LayoutPriority priority) {
        constraint->setPriority(priority);
        out.push_back(std::move(constraint));
    };

    for (const auto& element : parser.elements) {
        for (const auto& p : element.size) {
            if (p.view)
                add(LayoutConstraint::create(element.view, size, p.relation, p.view, size, 1, p.constant),
                    p.priority);
            else
                add(LayoutConstraint::create(element.view, size, p.relation, p.constant), p.priority);
        }
    }

    // A gap `previous -> next` reads: next.entry (relation) previous.exit + constant, the
    // superview standing in with its own edge on the same side.
    auto connect = [&](const std::shared_ptr<View>& previous, LayoutAttribute previousEdge,
                       const std::shared_ptr<View>& next, LayoutAttribute nextEdge,
                       const Connection& connection, double standard) {
        auto gap = connection.predicates;
        if (connection.standard)
            gap = { Predicate { LayoutRelation::Equal, standard, nullptr, kLayoutPriorityRequired } };
        for (const auto& p : gap) {
            // Right to left, the next view lies on the left of the previous one, so the two items
            // swap places to keep the constant positive. For a gap of 8 the constraint reads
            // previous.Left = next.Right + 8, and >= still means at least that much space.
            if (rightToLeft)
                add(LayoutConstraint::create(
                        previous, previousEdge, p.relation, next, nextEdge, 1, p.constant),
                    p.priority);
            else
                add(LayoutConstraint::create(
                        next, nextEdge, p.relation, previous, previousEdge, 1, p.constant),
                    p.priority);
        }
    };

    const auto& elements = parser.elements;
    // Next to the superview both items use the same edge. For "|-[a]-|" laid out left to right
    // this gives a.Left = superview.Left + 20, and the trailing side gives superview.Right =
    // a.Right + 20.
    if (parser.leadingSuperview)
        connect(superview, entry, elements.front().view, entry, parser.connections.front(),
            kStandardSuperviewSpacing);
    for (std::size_t i = 1; i < elements.size(); ++i)
        connect(elements[i - 1].view, exit, elements[i].view, entry, parser.connections[i], kStandardSpacing);
    if (parser.trailingSuperview)
        connect(elements.back().view, exit, superview, exit, parser.connections.back(),
            kStandardSuperviewSpacing);

    // Neighbours are chained in pairs, so three views and one attribute give two required
    // constraints, and a single view gives none.
    for (auto attribute : alignments) {
        for (std::size_t i = 1; i < elements.size(); ++i)
            add(LayoutConstraint::create(
                    elements[i - 1].view, attribute, LayoutRelation::Equal, elements[i].view, attribute),
                kLayoutPriorityRequired);
    }
    return out;
}

} // namespace platform
