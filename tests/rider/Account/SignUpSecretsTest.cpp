// Where a new rider's secrets end up: after a sign-up by card (with a validation before it) no
// password and no card number is in any file the client wrote, in its request logs or in the
// platform's log; the guest token is only in the keychain.

#include "SignUpScreensFixture.h"

#include "rider/Account/RQCreateAccountViewController.h"
#include "rider/Account/RQLinkCardViewController.h"
#include "rider/Networking/RQLogs.h"
#include "rider/UI/RQInput.h"

#include "platform/foundation/UserDefaults.h"
#include "platform/ui/TextField.h"

#include <fstream>
#include <sstream>

namespace tavo::test {
namespace {

constexpr const char* kPassword = "Secr3tPass";
constexpr const char* kCardNumber = "4111111111111111";

std::vector<std::string> filesHolding(const std::filesystem::path& root, const std::string& secret)
{
    std::vector<std::string> found;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        if (bytes.str().find(secret) != std::string::npos)
            found.push_back(it->path().string());
    }
    return found;
}

class SignUpSecretsTest : public SignUpScreensFixture { };

TEST_F(SignUpSecretsTest, NoPasswordOrCardNumberIsWrittenOrLogged)
{
    auto screen = std::make_shared<rider::RQCreateAccountViewController>();
    show(screen);
    auto& table = *screen->createAccountView()->inputTableView();
    const std::pair<std::size_t, std::string> entries[] = { { 0, "secrets@example.com" }, { 1, "4155550123" }, { 2, kPassword } };
    for (const auto& [index, text] : entries) {
        ASSERT_TRUE(tap(*table.textFields()[index]));
        type(text);
        settle();
    }
    settle();
    EXPECT_EQ(read(*table.textFields()[2]).find(kPassword), std::string::npos) << "the password field shows dots";
    ASSERT_TRUE(tap(*screen->titleBar()->rightButton()));
    ASSERT_TRUE(waitForPanel(2));
    // Straight to the card step with the same record (the profile step is another test's).
    screen->accountInfo()->setFirstName("Sec");
    screen->accountInfo()->setLastName("Rets");
    auto card = rider::RQLinkCardViewController::create(screen->accountInfo());
    navigation->pushViewController(card, platform::Animated::No);
    settle();
    ASSERT_TRUE(tap("card number"));
    type(std::string(kCardNumber) + "0530" + "737" + "94103");
    settle();
    ASSERT_TRUE(tap(*card->titleBar()->rightButton()));
    ASSERT_TRUE(waitForPanel(4)) << testing::PrintToString(panel);
    ASSERT_EQ(signedUp.size(), 1u);
    platform::UserDefaults::standard().synchronize();

    for (const std::string& secret : { std::string(kPassword), std::string(kCardNumber) }) {
        SCOPED_TRACE(secret);
        EXPECT_TRUE(filesHolding(dataDir(), secret).empty()) << testing::PrintToString(filesHolding(dataDir(), secret));
        EXPECT_TRUE(filesHolding(cacheDir(), secret).empty());
        EXPECT_EQ(rider::RQLogs::logs().find(secret), std::string::npos) << "in the request log";
        EXPECT_EQ(rider::RQLogs::shortLogs().find(secret), std::string::npos);
        for (const auto& line : loggedLines())
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    EXPECT_FALSE(signedUp[0]->password()) << "the record forgets the password once signed up";
    // The new token is in the keychain, not in the settings.
    const auto token = rider::RQSharedRider()->token();
    ASSERT_TRUE(token);
    for (const auto& file : filesHolding(dataDir(), *token))
        EXPECT_NE(file.find("keychain"), std::string::npos) << file;
}

} // namespace
} // namespace tavo::test
