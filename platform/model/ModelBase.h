#pragma once

// What every model class derives from: ModelBase<Self, Base> gives the class its modelClass() and
// the setters' helper, so that the property table is the one place where a key is written. A
// setter names only its member; the key it reports is the one the table gives that member, so a
// setter cannot report a wrong key.
//
//   // RQSampleFare.h
//   class RQSampleFare final : public platform::ModelBase<RQSampleFare, RQModel> {
//   public:
//       static const platform::ModelClass& staticModelClass();
//       const std::optional<std::string>& currency() const { return m_currency; }
//       void setCurrency(std::optional<std::string> v) { setProperty(m_currency, std::move(v)); }
//   private:
//       std::optional<std::string> m_currency;
//   };
//
//   // RQSampleFare.cpp (which includes platform/model/ModelClassBuilder.h)
//   const platform::ModelClass& RQSampleFare::staticModelClass()
//   {
//       static const auto cls = classBuilder("RQSampleFare")
//                                   .property("currency", &RQSampleFare::m_currency)
//                                   .build();
//       return *cls;
//   }
//
// A subclass of a model class derives from ModelBase<Subclass, ThatClass> in the same way. Models
// use single, non-virtual inheritance: the table finds a member by its place inside the model.

#include "platform/model/Model.h"

#include <string>
#include <type_traits>
#include <utility>

namespace platform {

template <class Derived, class Base> class ModelBase : public Base {
public:
    const ModelClass& modelClass() const override { return Derived::staticModelClass(); }

protected:
    using Base::Base;

    // Starts this class's table, on Base's (ModelClassBuilder.h, which the caller includes).
    static ModelClassBuilder<Derived, Base> classBuilder(std::string name)
    {
        return ModelClassBuilder<Derived, Base>(std::move(name));
    }

    // The setter's body: stores `value` in `storage`, a member of this class that its table
    // declares, and reports a real change under that property's key (Model::setPropertyOfClass).
    template <class T> void setProperty(T& storage, std::type_identity_t<T> value)
    {
        this->setPropertyOfClass(Derived::staticModelClass(), storage, std::move(value));
    }
    // For setters that store in their own way: `storage` now holds the new value, `oldValue` the one
    // it replaced.
    template <class T> void didChangeProperty(const T& storage, const T& oldValue)
    {
        this->didChangePropertyOfClass(Derived::staticModelClass(), storage, oldValue);
    }
};

} // namespace platform
