#pragma once

// Declares a model class's table, once, in its staticModelClass(); include it in the class's .cpp.
//
//   const platform::ModelClass& RQSample::staticModelClass()
//   {
//       static const auto cls = classBuilder("RQSample")               // ModelBase<RQSample, RQModel>
//           .property("status", &RQSample::m_status)                     // set by name through setProperty
//           .property("token", &RQSample::m_token, &RQSample::setToken)  // set by name through its setter
//           .JSONKeyPath("pictureURL", "pictureUrl")                     // read from "pictureUrl"
//           .JSONKeyPath("draft", std::nullopt)                          // never in JSON
//           .JSONTransformer("status", statusJSONTransformer())          // "statusJSONTransformer"
//           .dependentKey("summary", { "status", "token" }, &RQSample::summary) // heard with either
//           .build();
//       return *cls;
//   }
//
// The property names are the class's interface: observers compare the changed keys with them. This
// is the only place a key is written; setters name their member (ModelBase.h). The base class's
// table comes first. A class with a public default constructor can be made by the mapper; others
// (abstract bases) can be given a factory, or none.

#include "platform/model/ModelClass.h"
#include "platform/model/ModelProperty.h"
#include "platform/model/ValueTraits.h"

#include <concepts>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace platform {

namespace detail {

template <class C, class T> class StoredProperty final : public ModelProperty {
public:
    using Setter = std::function<void(C&, T&&)>;

    StoredProperty(std::string name, T C::*member, Setter setter)
        : ModelProperty(std::move(name))
        , m_member(member)
        , m_setter(std::move(setter))
    {
    }

    PropertyValue value(const Model& model) const override
    {
        return ValueTraits<T>::toValue(self(model).*m_member);
    }

    bool setValue(Model& model, const PropertyValue& value) const override
    {
        T decoded {};
        if (!ValueTraits<T>::fromValue(value, decoded))
            return false;
        store(self(model), std::move(decoded));
        return true;
    }

    bool valuesEqual(const Model& a, const Model& b) const override
    {
        return ValueTraits<T>::equal(self(a).*m_member, self(b).*m_member);
    }

    std::size_t valueHash(const Model& model) const override
    {
        return ValueTraits<T>::hash(self(model).*m_member);
    }

    void copyValue(const Model& from, Model& to) const override { self(to).*m_member = self(from).*m_member; }

    bool setValueFromArchive(Model& model, const Json& archived) const override
    {
        T decoded {};
        if (!ValueTraits<T>::fromArchive(archived, decoded))
            return false;
        store(self(model), std::move(decoded));
        return true;
    }

    std::shared_ptr<ValueTransformer> defaultJSONTransformer() const override
    {
        // Made once: the adapter asks for it for every model it reads.
        std::call_once(m_defaultTransformerOnce,
            [this] { m_defaultTransformer = ValueTraits<T>::defaultJSONTransformer(); });
        return m_defaultTransformer;
    }

    std::ptrdiff_t storageOffset(const Model& model) const override
    {
        return reinterpret_cast<const char*>(&(self(model).*m_member))
            - reinterpret_cast<const char*>(&model);
    }

private:
    static const C& self(const Model& model) { return static_cast<const C&>(model); }
    static C& self(Model& model) { return static_cast<C&>(model); }

    void store(C& model, T&& value) const
    {
        if (m_setter)
            m_setter(model, std::move(value));
        else
            static_cast<Model&>(model).storeAndReport(
                model.*m_member, std::move(value), [this]() -> const ModelProperty& { return *this; });
    }

    T C::*m_member;
    Setter m_setter;
    mutable std::once_flag m_defaultTransformerOnce;
    mutable std::shared_ptr<ValueTransformer> m_defaultTransformer;
};

} // namespace detail

template <class C, class Base> class ModelClassBuilder {
    static_assert(std::derived_from<Base, Model>, "models derive from platform::Model");
    static_assert(std::derived_from<C, Base> || std::is_same_v<C, Model>, "the class derives from its base");

public:
    explicit ModelClassBuilder(std::string name)
        : m_declaration { std::move(name), std::type_index(typeid(C)), nullptr, {}, {}, {}, {}, {} }
    {
        if constexpr (!std::is_same_v<C, Base>)
            m_declaration.superclass = &Base::staticModelClass();
        if constexpr (std::is_default_constructible_v<C> && !std::is_abstract_v<C>)
            m_declaration.factory = [] { return std::shared_ptr<Model>(std::make_shared<C>()); };
    }

    // A property stored in `member`; set by name through setProperty under `name`.
    template <class T> ModelClassBuilder& property(std::string name, T C::*member)
    {
        m_declaration.properties.push_back(
            std::make_unique<detail::StoredProperty<C, T>>(std::move(name), member, nullptr));
        return *this;
    }
    // A property whose custom setter is also what set-by-name calls.
    template <class T, class Setter>
    ModelClassBuilder& property(std::string name, T C::*member, Setter setter)
    {
        m_declaration.properties.push_back(std::make_unique<detail::StoredProperty<C, T>>(std::move(name),
            member, [setter](C& model, T&& value) { std::invoke(setter, model, std::move(value)); }));
        return *this;
    }
    // The JSON key path of a property; nullopt keeps it out of JSON.
    ModelClassBuilder& JSONKeyPath(std::string propertyKey, std::optional<std::string> keyPath)
    {
        m_declaration.JSONKeyPaths[std::move(propertyKey)] = std::move(keyPath);
        return *this;
    }
    ModelClassBuilder& JSONTransformer(std::string propertyKey, std::shared_ptr<ValueTransformer> transformer)
    {
        m_declaration.JSONTransformers[std::move(propertyKey)] = std::move(transformer);
        return *this;
    }
    // A value computed by `getter` from the properties `affectingKeys` (of this class or a base):
    // observers hear `key` change (PropertyObserver::observeValueForDependentKey) when a change of
    // one of them, made through its setter or by name, changes the computed value.
    template <class V>
    ModelClassBuilder& dependentKey(
        std::string key, std::vector<std::string> affectingKeys, V (C::*getter)() const)
    {
        m_declaration.dependentKeys.push_back({ std::move(key), std::move(affectingKeys),
            [getter](const Model& model) {
                return ValueTraits<std::remove_cvref_t<V>>::toValue((static_cast<const C&>(model).*getter)());
            } });
        return *this;
    }
    // How the mapper makes an instance, for a class without a public default constructor.
    ModelClassBuilder& factory(std::function<std::shared_ptr<C>()> make)
    {
        m_declaration.factory = [make = std::move(make)] { return std::shared_ptr<Model>(make()); };
        return *this;
    }

    std::unique_ptr<const ModelClass> build()
    {
        return std::make_unique<const ModelClass>(std::move(m_declaration));
    }

private:
    ModelClass::Declaration m_declaration;
};

} // namespace platform
