/*
 * Builds a modal from a white header, a block with a warning and its texts, and a button near the
 * bottom edge. viewDidLoad creates the views with provisional frames and ends in updateStrings,
 * which fills in the texts, measures the description and moves the block to its final place.
 * updateStrings uses views that viewDidLoad creates, so it must not run earlier. The upgrade
 * address is read only when the button is pressed, so it may be set before or after loading.
 */
#include "rider/App/RQForceUpgradeViewController.h"

#include "platform/foundation/Application.h"
#include "platform/foundation/Locale.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "rider/Models/RQLocalizationRider.h"
#include "rider/UI/RQButton.h"
#include "rider/UI/RQColor.h"
#include "rider/UI/RQFont.h"
#include "rider/UI/RQLineBoundedLabel.h"
#include "rider/UI/RQTheme.h"
#include "rider/UI/ViewAdditions.h"

#include <cmath>

namespace rider {

void RQForceUpgradeViewController::viewDidLoad()
{
    RQModalViewController::viewDidLoad();
    const auto root = view();
    const double w = root->bounds().size.width;
    const double h = root->bounds().size.height;
    root->setBackgroundColor(RQColor::tavoGrey40());
    setTitleBarHidden(true);

    m_whiteView = std::make_shared<platform::View>(platform::Rect { 0, 0, w, kHeaderHeight });
    m_whiteView->setBackgroundColor(platform::Color::white());
    auto logo = std::make_shared<platform::ImageView>();
    logo->setImage(RQTheme::sharedInstance()->logoImage());
    logo->sizeToFit();
    const auto logoSize = logo->frame().size;
    // Half of the leftover space goes on each side, which needs the size that sizeToFit has just
    // set. A logo 40 high in the 115 header would start at 37.5, rounded to 38.
    logo->setFrame({ (w - logoSize.width) / 2, std::round((kHeaderHeight - logoSize.height) / 2), logoSize.width,
        logoSize.height });
    alignFrame(*logo);
    m_whiteView->addSubview(logo);
    root->addSubview(m_whiteView);

    auto hairline = platform::Layer::create();
    hairline->setFrame({ 0, kHeaderHeight, w, platform::Screen::main().hairlineWidth() });
    hairline->setBackgroundColor(RQColor::tavoGrey120());
    root->layer()->addSublayer(hairline);

    m_centerContentView = std::make_shared<platform::View>(platform::Rect { 0, kHeaderHeight, w, kContentHeight });
    m_upgradeLabel = RQLineBoundedLabel::create({ 55, 0, w - 110, 0 });
    m_centerContentView->addSubview(m_upgradeLabel);

    auto warning = std::make_shared<platform::ImageView>();
    warning->setImage(platform::Image::named("force_upgrade_warning"));
    warning->sizeToFit();
    const auto warningSize = warning->frame().size;
    warning->setFrame({ (w - warningSize.width) / 2, 25, warningSize.width, warningSize.height });
    m_centerContentView->addSubview(warning);

    m_forceUpgradeTitleLabel = platform::Label::create();
    // The block is stacked downwards, each frame starting from the bottom of the one before. With
    // a warning 40 high, its bottom is at 65, the title runs from 89 to 104 and the description
    // starts at 114.
    m_forceUpgradeTitleLabel->setFrame({ 10, bottom(*warning) + 24.0, w - 20, 15 });
    m_forceUpgradeTitleLabel->setTextAlignment(platform::TextAlignment::Center);
    m_forceUpgradeTitleLabel->setFont(RQFont::narrowNews15());
    m_forceUpgradeTitleLabel->setTextColor(RQColor::tavoBlack60());
    m_forceUpgradeTitleLabel->setBackgroundColor(platform::Color::clear());
    m_forceUpgradeTitleLabel->setAdjustsFontSizeToFitWidth(true);
    // The title has a fixed height, so a long translation is made smaller, down to 0.6 of the font
    // size.
    m_forceUpgradeTitleLabel->setMinimumScaleFactor(0.6);
    m_centerContentView->addSubview(m_forceUpgradeTitleLabel);

    m_forceUpgradeDescriptionLabel = platform::Label::create();
    m_forceUpgradeDescriptionLabel->setFrame({ 20, bottom(*m_forceUpgradeTitleLabel) + 10.0, w - 40, 12 });
    m_forceUpgradeDescriptionLabel->setTextAlignment(platform::TextAlignment::Center);
    m_forceUpgradeDescriptionLabel->setFont(RQFont::book12());
    m_forceUpgradeDescriptionLabel->setTextColor(RQColor::tavoBlack60());
    m_forceUpgradeDescriptionLabel->setBackgroundColor(platform::Color::clear());
    m_forceUpgradeDescriptionLabel->setNumberOfLines(0);
    m_forceUpgradeDescriptionLabel->setLineBreakMode(platform::LineBreakMode::WordWrap);
    m_centerContentView->addSubview(m_forceUpgradeDescriptionLabel);
    root->addSubview(m_centerContentView);

    m_updateButton = RQButton::buttonWithStyle(1);
    // Placed from the bottom up: the button's lower edge ends kButtonBottomMargin above the edge
    // of the view.
    m_updateButton->setFrame({ 18, h - kButtonBottomMargin - RQButton::height(), w - 36, RQButton::height() });
    m_updateButton->addTarget(this, [](RQForceUpgradeViewController& self, platform::Control&) { self.updateButtonPressed(); },
        platform::ControlEvent::TouchUpInside);
    root->addSubview(m_updateButton);

    // Comes last because it sets text on the labels and the button and measures against the
    // button's position.
    updateStrings();
}

void RQForceUpgradeViewController::updateStrings()
{
    m_upgradeLabel->setText(localizedCapitals("upgrade"));
    m_forceUpgradeTitleLabel->setText(localizedCapitals("force_upgrade_title"));
    m_forceUpgradeDescriptionLabel->setText(
        RQSharedLocalizationRider()->localizationForStringKey("force_upgrade_description"));
    m_updateButton->setTitle(localizedCapitals("force_upgrade_buttonTitle"), platform::ControlState::Normal);

    auto& description = *m_forceUpgradeDescriptionLabel;
    // Gives the description the block's height as the upper limit for measuring, 195 on the first
    // run. It is then cut to the height its text needs, and the block is made to end at its
    // bottom: a text 36 high starting at 114 leaves a block of 150.
    setHeight(description, height(*m_centerContentView));
    const auto fitted = description.sizeThatFits({ width(description), height(description) });
    setHeight(description, static_cast<float>(std::min<double>(fitted.height, height(description))));
    setHeight(*m_centerContentView, bottom(description));

    const double headerBottom = bottom(*m_whiteView);
    const double room = y(*m_updateButton) - headerBottom;
    // With the header ending at 115, the button at 500 and a block of 150, room is 385 and the
    // block starts at 115 + (385 - 28 - 150) / 2 = 218.5. That leaves 103.5 above and 131.5 below,
    // so the block sits 14 above the true centre.
    setY(*m_centerContentView,
        static_cast<float>(headerBottom + (room - kCenteringAllowance - height(*m_centerContentView)) / 2));
    alignFrame(*m_centerContentView);
}

void RQForceUpgradeViewController::updateButtonPressed()
{
    auto& application = platform::Application::shared();
    // An empty address counts as none and leads to the store page.
    if (m_upgradeURL && !m_upgradeURL->empty())
        application.openURL(*m_upgradeURL);
    else
        application.openURL(kStorePageURL);
}

} // namespace rider
