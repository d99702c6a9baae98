#pragma once

// Declarations of the graphics types, for headers that only pass them by reference or pointer.

namespace platform {

struct Point;
struct Size;
struct Rect;
struct EdgeInsets;
struct AffineTransform;
struct Color;
struct CornerRadii;
struct Gradient;
struct Shadow;
struct StrokeStyle;
struct TextAttributes;
struct ParagraphStyle;
class AttributedString;
class Font;
class Image;
class Path;
class Context;
class TextLayout;

enum class FontWeight;
enum class TextAlignment;
enum class LineBreakMode;
enum class BlendMode;
enum class LineCap;
enum class LineJoin;

} // namespace platform
