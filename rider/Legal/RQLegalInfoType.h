#pragma once

// The pages of the legal list, as bits of its info type. Openers add the bits of the pages that
// apply; the list shows them in this order whatever the order of the bits given.
//
//   RQLegalViewController::create(kRQLegalInfoTypeTerms | kRQLegalInfoTypePrivacy);

namespace rider {

enum RQLegalInfoType : unsigned {
    kRQLegalInfoTypeCopyright = 1,
    kRQLegalInfoTypeTerms = 2,
    kRQLegalInfoTypePrivacy = 4,
    kRQLegalInfoTypeLicenses = 8,
    kRQLegalInfoTypeOtherNotices = 16,
    kRQLegalInfoTypeZeroTolerance = 32,
};

} // namespace rider
