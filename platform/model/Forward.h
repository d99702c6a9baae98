#pragma once

// Declarations of the model layer for headers that only name its types.

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Model;
class ModelClass;
class ModelProperty;
class PropertyKeySet;
class PropertyObserver;
class PropertyObservation;
class PropertyValue;
struct PropertyChange;
class ValueTransformer;
class JSONAdapter;

// Property values by property key, as the dictionary of values holds them.
using PropertyDictionary = std::map<std::string, PropertyValue>;

// How a C++ type is compared, hashed and converted as a model property (ValueTraits.h).
template <class T> struct ValueTraits;

template <class Derived, class Base> class ModelBase;
template <class C, class Base> class ModelClassBuilder;

namespace detail {
template <class C, class T> class StoredProperty;
struct PropertyObserverList;
} // namespace detail

} // namespace platform
