/*
 * Lets a header name the UI classes and enums without including their definitions, so headers that
 * refer to one another need not include each other; code that calls a member, derives from a class
 * or needs its size must include the full definition.
 */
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
class ViewController;
class NavigationController;
class NavigationControllerDelegate;
class NavigationBar;
class TransitionContext;
class ViewControllerContextTransitioning;
class ViewControllerAnimatedTransitioning;
class ViewControllerTransitioningDelegate;
class StatusBar;
class AlertView;
class AlertViewDelegate;
class ActionSheet;
class ActionSheetDelegate;
class AlertWindow;

struct AnimationOptions;

// A scoped enum declared without a base type is an int and already complete, so it can be held by
// value; its definition must keep int, and its enumerators are unknown here.
enum class ContentMode;
enum class GestureRecognizerState;
enum class TouchPhase;
enum class InterfaceOrientation;
enum class NavigationOperation;
enum class TransitionKey;
enum class StatusBarStyle;
enum class StatusBarAnimation;
enum class AlertViewStyle;
enum class ActionSheetStyle;
enum class ViewTransition;

} // namespace platform
