#pragma once

// Declarations of the UI types, for headers that only pass them by reference or pointer.

namespace platform {

class Screen;
class Layer;
class ShapeLayer;
class GradientLayer;
class TextLayer;
class LayerDelegate;
class LayerAnimation;
class BasicAnimation;
class KeyframeAnimation;
class SpringAnimation;
class AnimationDelegate;
class TimingFunction;
class Animation;
class Transaction;
class Responder;
class KeyInput;
class View;
class Window;
class Touch;
class Event;
class GestureRecognizer;
class GestureRecognizerDelegate;
class TapGestureRecognizer;
class LongPressGestureRecognizer;
class PanGestureRecognizer;
class SwipeGestureRecognizer;
class Control;
class Label;
class Button;
class ImageView;
class ActivityIndicatorView;
class Slider;
class ProgressView;
class Accessibility;
class Renderer;

struct AnimationOptions;

enum class ContentMode;
enum class GestureRecognizerState;
enum class TouchPhase;

} // namespace platform
