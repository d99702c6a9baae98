#pragma once

// Lists of models parsed from a JSON array of dictionaries, one new model per element, in order:
//
//   auto images = RQModelsFromDictionaries<RQImage>(*elements, className(), "mapImages");
//
// Arguments after the key go to every element's updateWithPingResponse, after the element.
//
// An element that is not a dictionary cannot be parsed: it is left out, and the service hears of
// it as of any other value of the wrong type ("... for key mapImages.2"). Include in .cpp files.

#include "platform/foundation/Json.h"
#include "rider/Models/RQTypeValidationReporter.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rider {

template <class M, class... ParseArguments>
std::vector<std::shared_ptr<M>> RQModelsFromDictionaries(const platform::Json& elements, std::string_view callerClass,
    std::string_view key, const ParseArguments&... parseArguments)
{
    std::vector<std::shared_ptr<M>> models;
    if (!elements.is_array())
        return models;
    models.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const platform::Json& element = elements[i];
        if (!element.is_object()) {
            RQReportTypeValidationError(callerClass, platform::jsonClassName(element), "NSDictionary",
                std::string(key) + "." + std::to_string(i));
            continue;
        }
        auto model = std::make_shared<M>();
        model->updateWithPingResponse(&element, parseArguments...);
        models.push_back(std::move(model));
    }
    return models;
}

} // namespace rider
