#include "platform/foundation/SecretText.h"

#include <gtest/gtest.h>

#include <ostream>

#include <type_traits>
#include <utility>

namespace {

using platform::SecretText;

// A secret must not reach a stream by accident: no operator<< is found for it.
template<typename T, typename = void>
struct Streamable : std::false_type { };
template<typename T>
struct Streamable<T, std::void_t<decltype(std::declval<std::ostream&>() << std::declval<const T&>())>> : std::true_type { };

TEST(SecretTextTest, NeverPrintsItself)
{
    static_assert(!Streamable<SecretText>::value);
    static_assert(!std::is_convertible_v<SecretText, std::string>);
}

TEST(SecretTextTest, MasksShowAtMostTheLastFour)
{
    const struct {
        const char* text;
        const char* masked;
        const char* withLastFour;
    } cases[] = {
        { "4111111111111111", "••••", "•••• 1111" },
        { "378282246310005", "••••", "•••• 0005" },
        { "12345", "••••", "•••• 2345" },
        { "123", "••••", "••••" }, // a security code shows none of its digits
        { "1234", "••••", "••••" },
        { "", "••••", "••••" },
    };
    for (const auto& c : cases) {
        SecretText secret(c.text);
        EXPECT_EQ(secret.masked(), c.masked) << c.text;
        EXPECT_EQ(secret.maskedWithLastFour(), c.withLastFour) << c.text;
    }
}

TEST(SecretTextTest, KeepsTheTextThroughCopiesAndMoves)
{
    SecretText original("4111111111111111");
    SecretText copy = original;
    EXPECT_EQ(copy.reveal(), "4111111111111111");
    EXPECT_EQ(copy, original);

    SecretText moved = std::move(copy);
    EXPECT_EQ(moved.reveal(), "4111111111111111");
    EXPECT_TRUE(copy.empty()); // NOLINT(bugprone-use-after-move): the source is wiped, not left holding the text

    SecretText shortMoved = SecretText("123");
    SecretText target("999");
    target = std::move(shortMoved);
    EXPECT_EQ(target.reveal(), "123");
    EXPECT_TRUE(shortMoved.empty()); // NOLINT(bugprone-use-after-move)
    EXPECT_FALSE(target == SecretText("1234"));
}

TEST(SecretTextTest, WipingEmptiesTheTextAndOverwritesItsBuffer)
{
    std::string plain = "4111111111111111 and more, longer than the inline buffer";
    const char* buffer = plain.data();
    const auto capacity = plain.capacity();
    platform::wipeText(plain);
    EXPECT_TRUE(plain.empty());
    // The same allocation is kept by clear(), so its old bytes can be read back: all zero.
    ASSERT_EQ(plain.data(), buffer);
    for (std::size_t i = 0; i < capacity; ++i)
        EXPECT_EQ(buffer[i], '\0') << i;

    SecretText secret("4111111111111111");
    secret.clear();
    EXPECT_TRUE(secret.empty());
}

} // namespace
