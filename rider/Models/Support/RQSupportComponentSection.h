#pragma once

// A group of a problem's form components, with a title of its own (sections read from the service
// have none). Main thread only.

#include "rider/Models/RQModel.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rider {

class RQSupportComponent;

class RQSupportComponentSection final : public platform::ModelBase<RQSupportComponentSection, RQModel> {
public:
    using Components = std::vector<std::shared_ptr<RQSupportComponent>>;

    RQSupportComponentSection();
    ~RQSupportComponentSection() override;

    static const platform::ModelClass& staticModelClass();

    const std::optional<std::string>& title() const { return m_title; }
    void setTitle(std::optional<std::string>);
    const Components& components() const { return m_components; }
    void setComponents(Components);

private:
    std::optional<std::string> m_title;
    Components m_components;
};

} // namespace rider
