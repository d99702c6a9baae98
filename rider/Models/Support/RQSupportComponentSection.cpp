/*
 * Describes a support form section to the model layer and changes its title and components through
 * setProperty, never by assigning the members directly.
 */
#include "rider/Models/Support/RQSupportComponentSection.h"

#include "platform/model/ModelClassBuilder.h"
#include "rider/Models/Support/RQSupportComponent.h"

namespace rider {

RQSupportComponentSection::RQSupportComponentSection() = default;
RQSupportComponentSection::~RQSupportComponentSection() = default;

const platform::ModelClass& RQSupportComponentSection::staticModelClass()
{
    // Built on the first call and kept for the life of the process; a function-local static is
    // initialised once even if several threads get here together.
    static const auto cls = classBuilder("RQSupportComponentSection")
                                .property("title", &RQSupportComponentSection::m_title)
                                .property("components", &RQSupportComponentSection::m_components)
                                .build();
    return *cls;
}

void RQSupportComponentSection::setTitle(std::optional<std::string> v)
{
    setProperty(m_title, std::move(v));
}

void RQSupportComponentSection::setComponents(Components v)
{
    setProperty(m_components, std::move(v));
}

} // namespace rider
