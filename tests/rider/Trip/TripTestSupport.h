/*
 * Turns a few plain values into the model objects, images and loader callbacks that trip view
 * tests feed to the code under test. makeDriver and makeVehicle copy a struct of optional fields
 * into a shared model through its setters. HeldPictureLoaders hands out callbacks that only record
 * what they are asked, so nothing is delivered until the test calls answer or fail on one of its
 * queues. The queues are independent, so an icon can arrive before a photo that was requested
 * earlier.
 */
#pragma once

// What the trip views' tests share: a driver and a vehicle built field by field, pictures drawn
// here (a face and a car, no files), and picture loaders whose outcomes a test hands over when it
// chooses, so that every order of arrival can be played.

#include "rider/Models/RQDriver.h"
#include "rider/Models/RQImage.h"
#include "rider/Models/RQVehicle.h"
#include "rider/Models/RQVehicleType.h"
#include "rider/Trip/RQDriverView.h"

#include "platform/foundation/Json.h"
#include "platform/graphics/Context.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace tavo::test {

// Every field starts out empty or false, so a test names only what matters to it. The rating is
// Json rather than a number, which lets a test pass a value of another JSON type.
struct DriverFields {
    std::optional<std::string> name {};
    std::optional<platform::Json> rating {};
    std::optional<std::string> pictureURL {};
    bool displayCompany { false };
    std::optional<std::string> partnerCompany {};
};

inline std::shared_ptr<rider::RQDriver> makeDriver(const DriverFields& fields)
{
    auto driver = std::make_shared<rider::RQDriver>();
    driver->setName(fields.name);
    driver->setRating(fields.rating);
    driver->setPictureURL(fields.pictureURL);
    driver->setDisplayCompany(fields.displayCompany);
    driver->setPartnerCompany(fields.partnerCompany);
    return driver;
}

struct VehicleFields {
    std::optional<std::string> make {};
    std::optional<std::string> model {};
    // True by default, so a vehicle has a type object even when make and model are both unset. Set
    // it to false to get a vehicle without any type.
    bool hasType { true };
    std::optional<std::string> plate {};
    bool hasPictures { false };
    std::optional<std::int64_t> vehicleViewID {};
};

inline std::shared_ptr<rider::RQVehicle> makeVehicle(const VehicleFields& fields)
{
    auto vehicle = std::make_shared<rider::RQVehicle>();
    // Make and model live on the type, so both are silently dropped when hasType is false.
    if (fields.hasType) {
        auto type = std::make_shared<rider::RQVehicleType>();
        type->setMake(fields.make);
        type->setModel(fields.model);
        vehicle->setType(type);
    }
    vehicle->setLicensePlate(fields.plate);
    vehicle->setVehicleViewID(fields.vehicleViewID);
    // Without pictures the setter is not called at all, which leaves the vehicle's own default
    // instead of an empty list.
    if (fields.hasPictures) {
        auto picture = std::make_shared<rider::RQImage>();
        picture->setURL("https://pictures.test/vehicle.png");
        vehicle->setPictureImages(rider::RQVehicle::Images { picture });
    }
    return vehicle;
}

// A drawn stand-in for a driver's photo: a face on a warm ground.
inline std::shared_ptr<platform::Image> drawnFace()
{
    // Sizes are in points at scale 2, so the bitmap is 152 by 152 pixels. Later fills cover
    // earlier ones: the hair must follow the head, and the eyes and mouth come last.
    return platform::Image::draw({ 76, 76 }, 2, [](platform::Context& context) {
        context.fillRect({ 0, 0, 76, 76 }, platform::Color::rgb(0.93, 0.80, 0.62));
        // The shoulders reach down to 102, past the canvas height of 76, so only their upper part
        // shows.
        context.fill(platform::Path::ellipse({ 8, 62, 60, 40 }), platform::Color::rgb(0.20, 0.36, 0.58));
        context.fill(platform::Path::circle({ 38, 34 }, 18), platform::Color::rgb(0.80, 0.60, 0.45));
        context.fill(platform::Path::ellipse({ 20, 12, 36, 16 }), platform::Color::rgb(0.25, 0.17, 0.10));
        context.fill(platform::Path::circle({ 31, 34 }, 2.2), platform::Color::rgb(0.15, 0.10, 0.08));
        context.fill(platform::Path::circle({ 45, 34 }, 2.2), platform::Color::rgb(0.15, 0.10, 0.08));
        context.fillRect({ 32, 43, 12, 2 }, platform::Color::rgb(0.55, 0.25, 0.22));
    });
}

// A drawn stand-in for a vehicle's picture: a car from the side.
inline std::shared_ptr<platform::Image> drawnCar()
{
    return platform::Image::draw({ 84, 50 }, 2, [](platform::Context& context) {
        const auto body = platform::Color::rgb(0.72, 0.12, 0.16);
        context.fill(platform::Path::roundedRect({ 4, 22, 76, 16 }, 5), body);
        context.fill(platform::Path::roundedRect({ 20, 10, 42, 16 }, 6), body);
        context.fill(platform::Path::roundedRect({ 25, 13, 15, 10 }, 2), platform::Color::rgb(0.75, 0.88, 0.95));
        context.fill(platform::Path::roundedRect({ 43, 13, 15, 10 }, 2), platform::Color::rgb(0.75, 0.88, 0.95));
        // Each wheel is centred on the body's lower edge, 22 + 16 = 38, and the hub is painted
        // after the tyre so that it stays visible.
        for (double x : { 20.0, 64.0 }) {
            context.fill(platform::Path::circle({ x, 38 }, 7), platform::Color::rgb(0.12, 0.12, 0.12));
            context.fill(platform::Path::circle({ x, 38 }, 3), platform::Color::rgb(0.7, 0.7, 0.7));
        }
    });
}

// Loaders that keep every request until the test answers it, oldest first.
class HeldPictureLoaders {
public:
    using Delivery = rider::RQDriverViewPictureLoaders::Delivery;

    rider::RQDriverViewPictureLoaders loaders()
    {
        rider::RQDriverViewPictureLoaders loaders;
        // The callbacks capture this, so the HeldPictureLoaders object must outlive every copy of
        // the loaders and must stay where it is in memory.
        loaders.loadPhoto = [this](const std::string& url, Delivery delivery) {
            photoURLs.push_back(url);
            photos.push_back(std::move(delivery));
        };
        // The vehicle is ignored; a test can count these requests but cannot tell from the queue
        // which vehicle each was for.
        loaders.loadVehiclePicture = [this](const rider::RQVehicle&, Delivery delivery) {
            vehiclePictures.push_back(std::move(delivery));
        };
        loaders.loadProductIcon = [this](std::int64_t, Delivery delivery) { icons.push_back(std::move(delivery)); };
        return loaders;
    }

    // Pass one of this object's own queues. The assertion returns from this helper only, so after
    // an empty queue the test is marked failed but its body runs on.
    static void answer(std::deque<Delivery>& queue, std::shared_ptr<const platform::Image> image)
    {
        ASSERT_FALSE(queue.empty()) << "nothing was asked for";
        // The delivery leaves the queue before it runs, so a callback that requests another
        // picture appends to a consistent queue.
        auto delivery = std::move(queue.front());
        queue.pop_front();
        delivery(std::move(image), std::nullopt);
    }
    static void fail(std::deque<Delivery>& queue)
    {
        ASSERT_FALSE(queue.empty()) << "nothing was asked for";
        auto delivery = std::move(queue.front());
        queue.pop_front();
        delivery(nullptr, platform::Error { "test", 404, "Not found", {} });
    }

    // Grows with each photo request and is not shortened by answer or fail, so after the first
    // answer its indexes no longer match those of photos.
    std::deque<std::string> photoURLs;
    std::deque<Delivery> photos;
    std::deque<Delivery> vehiclePictures;
    std::deque<Delivery> icons;
};

} // namespace tavo::test
