/*
 * Turns a bit mask into the rows of a legal list and passes them to the base list, which shows
 * them. The mask is read once, while the object is being built, and is not kept, so a list with
 * other pages has to be a new object. Each time the list is about to appear it also asks the
 * window seam to hide the foreground screen.
 */
#include "rider/Legal/RQLegalViewController.h"

#include "rider/Legal/RQCopyrightViewController.h"
#include "rider/Legal/RQLegalWindowSeam.h"
#include "rider/Legal/RQLicensesViewController.h"
#include "rider/Legal/RQOtherNoticesViewController.h"
#include "rider/Legal/RQPrivacyViewController.h"
#include "rider/Legal/RQTermsViewController.h"
#include "rider/Legal/RQZeroTolerancePolicyViewController.h"

namespace rider {

std::vector<RQLegalInfoScreen> RQLegalViewController::legalInfoScreensForInfoType(unsigned infoType)
{
    std::vector<RQLegalInfoScreen> screens;
    // Each bit is tested by itself, so the order of these tests sets the order of the rows: a mask
    // with the licences and terms bits gives two rows, terms first.
    if (infoType & kRQLegalInfoTypeCopyright)
        screens.push_back(RQLegalInfoScreen::of<RQCopyrightViewController>("legal.copyright"));
    if (infoType & kRQLegalInfoTypeTerms)
        screens.push_back(RQLegalInfoScreen::of<RQTermsViewController>("legal.terms"));
    if (infoType & kRQLegalInfoTypePrivacy)
        screens.push_back(RQLegalInfoScreen::of<RQPrivacyViewController>("legal.privacy"));
    if (infoType & kRQLegalInfoTypeLicenses)
        screens.push_back(RQLegalInfoScreen::of<RQLicensesViewController>("legal.licenses"));
    if (infoType & kRQLegalInfoTypeOtherNotices)
        screens.push_back(RQLegalInfoScreen::of<RQOtherNoticesViewController>("legal.otherNotices"));
    if (infoType & kRQLegalInfoTypeZeroTolerance)
        screens.push_back(RQLegalInfoScreen::of<RQZeroTolerancePolicyViewController>("legal.zeroTolerance"));
    return screens;
}

std::shared_ptr<RQLegalViewController> RQLegalViewController::create(unsigned infoType)
{
    return std::make_shared<RQLegalViewController>(infoType);
}

// The row builder is static, so it can run here before the base class exists.
RQLegalViewController::RQLegalViewController(unsigned infoType)
    : RQLegalListViewController("legal", "legal", legalInfoScreensForInfoType(infoType))
{
}

void RQLegalViewController::viewWillAppear(bool animated)
{
    RQLegalListViewController::viewWillAppear(animated);
    RQLegalWindowSeam::shared().hideForegroundViewControllerCompletely(animated);
}

} // namespace rider
