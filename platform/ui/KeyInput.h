#pragma once

// Text entry for a first responder: what a view that accepts typing implements. The window
// sends typed text and deletions to its first responder when it implements this, and the
// keyboard shows while such a responder is first responder. Also the traits of the keyboard an
// input asks for, and its positions: like the phone platform's, text positions and ranges count
// UTF-16 code units, while the text itself is held as UTF-8.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class View;

enum class KeyboardType {
    Default,
    ASCIICapable,
    NumbersAndPunctuation,
    URL,
    NumberPad,
    PhonePad,
    NamePhonePad,
    EmailAddress,
    DecimalPad,
    Twitter,
    WebSearch,
};

enum class ReturnKeyType {
    Default,
    Go,
    Google,
    Join,
    Next,
    Route,
    Search,
    Send,
    Yahoo,
    Done,
    EmergencyCall,
    Continue
};
enum class TextAutocapitalizationType { None, Words, Sentences, AllCharacters };
enum class TextAutocorrectionType { Default, No, Yes };

// What an input asks of the keyboard. The keyboard here types whatever the host sends; these are
// kept for the application and its tests to read.
struct TextInputTraits {
    KeyboardType keyboardType { KeyboardType::Default };
    ReturnKeyType returnKeyType { ReturnKeyType::Default };
    TextAutocapitalizationType autocapitalizationType { TextAutocapitalizationType::Sentences };
    TextAutocorrectionType autocorrectionType { TextAutocorrectionType::Default };
    bool secureTextEntry { false };
    // The return key is disabled while there is no text.
    bool enablesReturnKeyAutomatically { false };

    bool operator==(const TextInputTraits&) const = default;
};

// A range of text in UTF-16 code units.
struct TextRange {
    std::size_t location { 0 };
    std::size_t length { 0 };

    std::size_t end() const { return location + length; }
    bool operator==(const TextRange&) const = default;
};

class KeyInput {
public:
    virtual ~KeyInput() = default;
    virtual bool hasText() const = 0;
    // UTF-8 text as typed (a newline for the return key).
    virtual void insertText(std::string_view) = 0;
    virtual void deleteBackward() = 0;
    virtual TextInputTraits textInputTraits() const { return {}; }
    // What shows in the keyboard's place while this input is first responder (a date picker, say);
    // none: the keyboard.
    virtual std::shared_ptr<View> inputView() const { return nullptr; }
    // A bar above the keyboard or the input view (a "done" toolbar, say); none: nothing above.
    virtual std::shared_ptr<View> inputAccessoryView() const { return nullptr; }
};

// UTF-16 positions in UTF-8 text. Positions past the end give the end; a position inside a
// character (between the halves of a surrogate pair) gives the start of that character.
std::size_t utf16Length(std::string_view utf8);
std::size_t utf8OffsetForUtf16(std::string_view utf8, std::size_t utf16Offset);
std::size_t utf16OffsetForUtf8(std::string_view utf8, std::size_t utf8Offset);
// The UTF-16 length of the character that ends at (or before) `utf16Offset`: 0 at the start,
// 2 after a character outside the basic plane, else 1.
std::size_t utf16LengthOfCharacterBefore(std::string_view utf8, std::size_t utf16Offset);
// Replaces a UTF-16 range of UTF-8 text (clamped to the text).
std::string replacingUtf16Range(std::string_view utf8, TextRange, std::string_view replacement);

} // namespace platform
