#include "rider/Models/Location/GZRegion.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/RegularExpression.h"

#include <expat.h>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <fstream>
#include <utility>

namespace rider {

namespace {

// --- GeoJSON ---

constexpr const char* kPolygonCoordinatesMessage
    = "The \"coordinates\" member of Polygon objects must be an array of coordinate arrays";
constexpr const char* kMultiPolygonCoordinatesMessage
    = "The \"coordinates\" member of MultiPolygon objects must be an array of Polygon coordinate arrays";
constexpr const char* kInteriorPolygonsMessage
    = "Polygon has interior polygons. This is not currently supported - interior polygons will be ignored.";

// What reading one GeoJSON object does to the region: the lines it logs and, when it holds
// geometries, the polygons they add. An outline split over several features (a country with its
// islands) is the union of all of them, so a sequence of objects adds up their polygons.
struct Effect {
    std::vector<std::string> logLines;
    std::optional<std::vector<GZPolygon>> polygons;

    void append(Effect&& later)
    {
        for (auto& line : later.logLines)
            logLines.push_back(std::move(line));
        if (!later.polygons)
            return;
        if (!polygons) {
            polygons = std::move(later.polygons);
            return;
        }
        for (auto& polygon : *later.polygons)
            polygons->push_back(std::move(polygon));
    }
};

// A "coordinates" value as deep as a geometry looks into it: arrays down to a MultiPolygon's
// positions (coordinates, polygon, ring, position) and the numbers in them. Anything else is kept
// only as "something else", without its contents.
struct CoordinateNode {
    enum class Kind { Number, Array, Other };
    Kind kind { Kind::Other };
    double number { 0 };
    std::vector<CoordinateNode> elements;

    static CoordinateNode array() { return withKind(Kind::Array); }
    static CoordinateNode numberNode(double value)
    {
        auto node = withKind(Kind::Number);
        node.number = value;
        return node;
    }

private:
    static CoordinateNode withKind(Kind kind)
    {
        CoordinateNode node;
        node.kind = kind;
        return node;
    }
};
constexpr std::size_t kCoordinateArrayDepth = 4;

// Longitude first, then latitude; further entries are ignored.
std::optional<std::vector<platform::Coordinate2D>> ringFrom(const CoordinateNode& ring)
{
    using Kind = CoordinateNode::Kind;
    if (ring.kind != Kind::Array)
        return std::nullopt;
    std::vector<platform::Coordinate2D> coordinates;
    coordinates.reserve(ring.elements.size());
    for (const auto& position : ring.elements) {
        if (position.kind != Kind::Array || position.elements.size() < 2
            || position.elements[0].kind != Kind::Number || position.elements[1].kind != Kind::Number)
            return std::nullopt;
        coordinates.push_back({ position.elements[1].number, position.elements[0].number });
    }
    return coordinates;
}

Effect polygonEffect(const std::optional<CoordinateNode>& coordinates)
{
    Effect effect;
    std::optional<std::vector<platform::Coordinate2D>> ring;
    if (coordinates && coordinates->kind == CoordinateNode::Kind::Array && !coordinates->elements.empty())
        ring = ringFrom(coordinates->elements.front());
    if (!ring) {
        effect.logLines.emplace_back(kPolygonCoordinatesMessage);
        return effect;
    }
    // Interior rings (holes) are dropped.
    effect.polygons = std::vector { GZPolygon(std::move(*ring)) };
    return effect;
}

Effect multiPolygonEffect(const std::optional<CoordinateNode>& coordinates)
{
    Effect effect;
    if (!coordinates || coordinates->kind != CoordinateNode::Kind::Array) {
        effect.logLines.emplace_back(kMultiPolygonCoordinatesMessage);
        return effect;
    }
    std::vector<GZPolygon> gathered;
    for (const auto& polygon : coordinates->elements) {
        std::optional<std::vector<platform::Coordinate2D>> ring;
        if (polygon.kind == CoordinateNode::Kind::Array && !polygon.elements.empty())
            ring = ringFrom(polygon.elements.front());
        if (!ring) {
            effect.logLines.emplace_back(kMultiPolygonCoordinatesMessage);
            continue;
        }
        if (polygon.elements.size() > 1)
            effect.logLines.emplace_back(kInteriorPolygonsMessage);
        gathered.emplace_back(std::move(*ring));
    }
    // The region takes the polygons gathered so far after each one, so it ends with all of them.
    if (!gathered.empty())
        effect.polygons = std::move(gathered);
    return effect;
}

// Reads a GeoJSON document event by event and keeps only what its geometries need: for each
// object that can hold a geometry (the top object, a Feature's "geometry", the elements of a
// "features" array) its "type", the effect of its "geometry" and "features" members and its
// "coordinates"; everything else (properties, foreign members) is skipped unread. An object's
// effect is settled when it closes, as its "type" may come after its other members. No recursion,
// so nesting depth costs only memory.
class GeoJSONReader {
public:
    using json = nlohmann::json;

    bool null() { return scalar(); }
    bool boolean(bool) { return scalar(); }
    bool number_integer(json::number_integer_t value) { return number(static_cast<double>(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return number(static_cast<double>(value)); }
    bool number_float(json::number_float_t value, const json::string_t&) { return number(value); }
    bool binary(json::binary_t&) { return scalar(); }
    bool string(json::string_t& value) { return scalar(&value); }

    bool start_object(std::size_t)
    {
        if (skipping()) {
            ++m_skipDepth;
            return true;
        }
        if (!m_capture.empty()) {
            skipCaptured();
            return true;
        }
        if (m_frames.empty()) {
            m_topIsObject = true;
            m_frames.emplace_back(Frame::Kind::Object, Role::Top);
        } else if (m_frames.back().kind == Frame::Kind::FeaturesArray) {
            m_frames.emplace_back(Frame::Kind::Object, Role::Feature);
        } else if (m_frames.back().key == "geometry") {
            m_frames.emplace_back(Frame::Kind::Object, Role::Geometry);
        } else {
            memberIsOfAnotherKind();
            m_skipDepth = 1;
        }
        return true;
    }

    bool key(json::string_t& key)
    {
        if (!skipping() && m_capture.empty())
            m_frames.back().key = key;
        return true;
    }

    bool end_object()
    {
        if (skipping()) {
            --m_skipDepth;
            return true;
        }
        Frame frame = std::move(m_frames.back());
        m_frames.pop_back();
        Effect effect = effectOf(frame);
        switch (frame.role) {
        case Role::Top:
            m_result = std::move(effect);
            break;
        case Role::Geometry:
            m_frames.back().geometry = std::move(effect);
            break;
        case Role::Feature:
            m_frames.back().gathered.append(std::move(effect));
            break;
        }
        return true;
    }

    bool start_array(std::size_t)
    {
        if (skipping()) {
            ++m_skipDepth;
            return true;
        }
        if (!m_capture.empty()) {
            auto& open = *m_capture.back();
            if (m_capture.size() >= kCoordinateArrayDepth) {
                open.elements.push_back({});
                m_skipDepth = 1;
            } else {
                open.elements.push_back(CoordinateNode::array());
                m_capture.push_back(&open.elements.back());
            }
            return true;
        }
        if (m_frames.empty()) {
            m_skipDepth = 1;
            return true;
        }
        auto& frame = m_frames.back();
        if (frame.kind == Frame::Kind::Object && frame.key == "features") {
            frame.features.reset();
            m_frames.emplace_back(Frame::Kind::FeaturesArray, Role::Top);
        } else if (frame.kind == Frame::Kind::Object && frame.key == "coordinates") {
            frame.coordinates = CoordinateNode::array();
            m_capture.push_back(&*frame.coordinates);
        } else {
            memberIsOfAnotherKind();
            m_skipDepth = 1;
        }
        return true;
    }

    bool end_array()
    {
        if (skipping()) {
            --m_skipDepth;
            return true;
        }
        if (!m_capture.empty()) {
            m_capture.pop_back();
            return true;
        }
        Frame features = std::move(m_frames.back());
        m_frames.pop_back();
        m_frames.back().features = std::move(features.gathered);
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error)
    {
        m_error = error.what();
        return false;
    }

    const std::optional<std::string>& error() const { return m_error; }
    bool topIsObject() const { return m_topIsObject; }
    Effect takeResult() { return std::move(m_result); }

private:
    // What the closing object's value is to its parent.
    enum class Role { Top, Geometry, Feature };

    struct Frame {
        enum class Kind { Object, FeaturesArray };
        Frame(Kind kind, Role role)
            : kind(kind)
            , role(role)
        {
        }

        Kind kind;
        Role role;
        std::string key; // The member being read (objects).
        std::optional<std::string> type;
        std::optional<Effect> geometry;
        std::optional<Effect> features;
        std::optional<CoordinateNode> coordinates;
        Effect gathered; // The effects of the elements read so far (features arrays).
    };

    bool skipping() const { return m_skipDepth > 0; }

    // An object inside "coordinates": kept as "something else", its contents skipped.
    void skipCaptured()
    {
        m_capture.back()->elements.push_back({});
        m_skipDepth = 1;
    }

    bool number(double value)
    {
        if (!skipping() && !m_capture.empty() && std::isfinite(value)) {
            m_capture.back()->elements.push_back(CoordinateNode::numberNode(value));
            return true;
        }
        return scalar();
    }

    bool scalar(const std::string* text = nullptr)
    {
        if (skipping())
            return true;
        if (!m_capture.empty()) {
            m_capture.back()->elements.push_back({});
            return true;
        }
        if (m_frames.empty() || m_frames.back().kind != Frame::Kind::Object)
            return true;
        if (text && m_frames.back().key == "type")
            m_frames.back().type = *text;
        else
            memberIsOfAnotherKind();
        return true;
    }

    // The member being read of the innermost object is not what a geometry needs there: it
    // replaces an earlier member of that name and counts as absent or wrong.
    void memberIsOfAnotherKind()
    {
        if (m_frames.empty() || m_frames.back().kind != Frame::Kind::Object)
            return;
        auto& frame = m_frames.back();
        if (frame.key == "type")
            frame.type.reset();
        else if (frame.key == "geometry")
            frame.geometry.reset();
        else if (frame.key == "features")
            frame.features.reset();
        else if (frame.key == "coordinates")
            frame.coordinates = CoordinateNode {};
    }

    static Effect effectOf(Frame& object)
    {
        if (object.type == "FeatureCollection")
            return std::move(object.features).value_or(Effect {});
        if (object.type == "Feature")
            return std::move(object.geometry).value_or(Effect {});
        if (object.type == "MultiPolygon")
            return multiPolygonEffect(object.coordinates);
        if (object.type == "Polygon")
            return polygonEffect(object.coordinates);
        return {};
    }

    std::vector<Frame> m_frames;
    // The open arrays of the "coordinates" member being read, outermost first; each points into
    // the one before it, or into the innermost frame, neither of which grows while it is open.
    std::vector<CoordinateNode*> m_capture;
    std::size_t m_skipDepth { 0 }; // Containers still open inside a value being skipped.
    bool m_topIsObject { false };
    Effect m_result;
    std::optional<std::string> m_error;
};

// --- KML ---

// Gathers one polygon per coordinates element inside a Polygon element.
class KMLReader {
public:
    KMLReader()
        : m_coordinatePattern(*platform::RegularExpression::create(R"(([-0-9.]+),([-0-9.]+)(,[-0-9.]+)?\s*)"))
    {
    }

    // The polygons of the document at `path`; none when it cannot be read or is not well-formed.
    std::vector<GZPolygon> read(const std::filesystem::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file)
            return {};
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreate(nullptr), XML_ParserFree);
        if (!parser)
            return {};
        XML_SetUserData(parser.get(), this);
        XML_SetElementHandler(parser.get(), startElement, endElement);
        XML_SetCharacterDataHandler(parser.get(), characters);

        m_currentPolygons.clear();
        std::vector<char> buffer(64 * 1024);
        while (true) {
            file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            const auto count = static_cast<int>(file.gcount());
            const bool last = count == 0 || file.eof();
            if (XML_Parse(parser.get(), buffer.data(), count, last) != XML_STATUS_OK)
                return {};
            if (last)
                break;
        }
        return std::move(m_currentPolygons);
    }

private:
    static void startElement(void* userData, const XML_Char* name, const XML_Char**)
    {
        auto& self = *static_cast<KMLReader*>(userData);
        const std::string_view element(name);
        if (element == "Polygon") {
            self.m_parsingPolygon = true;
        } else if (element == "coordinates" && self.m_parsingPolygon) {
            self.m_currentPolygonData = std::string();
        }
    }

    static void characters(void* userData, const XML_Char* text, int length)
    {
        auto& self = *static_cast<KMLReader*>(userData);
        if (self.m_currentPolygonData)
            self.m_currentPolygonData->append(text, static_cast<std::size_t>(length));
    }

    static void endElement(void* userData, const XML_Char* name)
    {
        auto& self = *static_cast<KMLReader*>(userData);
        const std::string_view element(name);
        if (element == "Polygon") {
            self.m_parsingPolygon = false;
        } else if (element == "coordinates" && self.m_currentPolygonData) {
            self.m_currentPolygons.push_back(self.polygonFrom(*self.m_currentPolygonData));
            self.m_currentPolygonData.reset();
        }
    }

    // Each "longitude,latitude[,height]" is a vertex: KML allows the height to be left out.
    GZPolygon polygonFrom(std::string_view text) const
    {
        std::vector<platform::Coordinate2D> vertices;
        for (const auto& match : m_coordinatePattern.matches(text))
            vertices.push_back({ leadingNumber(match.group(2)->text), leadingNumber(match.group(1)->text) });
        return GZPolygon(std::move(vertices));
    }

    // The number at the start of `text` ("1.5.2" reads 1.5), 0 when there is none.
    static double leadingNumber(const std::string& text)
    {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    }

    platform::RegularExpression m_coordinatePattern;
    std::vector<GZPolygon> m_currentPolygons;
    std::optional<std::string> m_currentPolygonData; // Only while inside a Polygon's coordinates.
    bool m_parsingPolygon { false };
};

} // namespace

std::shared_ptr<GZRegion> GZRegion::regionWithContentsOfURL(const std::filesystem::path& url)
{
    return std::make_shared<GZRegion>(KMLReader().read(url), std::nullopt);
}

std::shared_ptr<GZRegion> GZRegion::regionWithPolygons(
    std::vector<GZPolygon> polygons, std::optional<std::string> identifier)
{
    return std::make_shared<GZRegion>(std::move(polygons), std::move(identifier));
}

std::shared_ptr<GZRegion> GZRegion::regionWithContentsOfGeoJSONFile(
    const std::filesystem::path& path, std::optional<std::string> identifier)
{
    GeoJSONReader reader;
    std::ifstream file(path, std::ios::binary);
    std::optional<std::string> error;
    if (!file) {
        error = "the file could not be opened";
    } else {
        nlohmann::json::sax_parse(static_cast<std::istream&>(file), &reader);
        error = reader.error();
    }
    if (error)
        platform::log("An error occurred while parsing the GeoJSON file: " + *error);
    if (error || !reader.topIsObject()) {
        platform::log("The given file at '" + path.string() + "' is not a valid GeoJSON file");
        return nullptr;
    }
    Effect effect = reader.takeResult();
    for (const auto& line : effect.logLines)
        platform::log(line);
    return regionWithPolygons(
        std::move(effect.polygons).value_or(std::vector<GZPolygon> {}), std::move(identifier));
}

GZRegion::GZRegion(std::vector<GZPolygon> polygons, std::optional<std::string> identifier)
    : m_polygons(std::move(polygons))
    , m_overriddenIdentifier(std::move(identifier))
{
}

GZRegion::~GZRegion() = default;

bool GZRegion::containsCoordinate(platform::Coordinate2D coordinate) const
{
    for (const auto& polygon : m_polygons) {
        if (polygon.containsCoordinate(coordinate))
            return true;
    }
    return false;
}

} // namespace rider
