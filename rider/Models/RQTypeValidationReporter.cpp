/*
 * Collects reports of wrongly typed values, logs each distinct message once and hands it to an
 * uploader if one is set. The free functions build the text and pass it to the shared reporter,
 * which moves to the main thread, requires a signed-in person's token, and only then counts. The
 * counts live in memory, keyed by the full message.
 */
#include "rider/Models/RQTypeValidationReporter.h"

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SharedInstances.h"
#include "rider/Models/RQPersonWithCredentials.h"
#include "rider/Models/RQLogSink.h"

#include <utility>

namespace rider {

// The factory sets a credentials source but no uploader, so until setLogUploader is called
// messages are only logged.
RQTypeValidationReporter& RQTypeValidationReporter::shared()
{
    return *platform::SharedInstances::get<RQTypeValidationReporter>([] {
        auto reporter = std::make_shared<RQTypeValidationReporter>();
        // The signed-in person, when one has been loaded; reading must not create one.
        reporter->m_credentialsSource = []() -> std::optional<Credentials> {
            auto person = RQPersonWithCredentials::existingSharedInstance();
            if (!person)
                return std::nullopt;
            return Credentials { person->uuid(), person->token() };
        };
        return reporter;
    });
}

// An empty source turns reporting off, as no credentials are then found.
void RQTypeValidationReporter::setCredentialsSource(CredentialsSource source)
{
    platform::assertMainThread();
    m_credentialsSource = std::move(source);
}

void RQTypeValidationReporter::setLogUploader(LogUploader uploader)
{
    platform::assertMainThread();
    m_logUploader = std::move(uploader);
}

void RQTypeValidationReporter::report(const std::string& message)
{
    // The message is captured by value, since the caller's text may be gone when the main thread
    // runs this.
    if (!platform::isMainThread()) {
        // The signed-in person is main-thread state; a parser on a worker thread reports later.
        platform::dispatchAsyncMain([message] { RQReportTypeValidationError(message); });
        return;
    }
    auto credentials = m_credentialsSource ? m_credentialsSource() : std::nullopt;
    // Leaves before counting, so the first occurrence after sign-in is still logged.
    if (!credentials || !credentials->token || credentials->token->empty())
        return;
    // The count rises even for repeats: three reports give one log line and a count of 3.
    if (m_occurrences[message]++ > 0)
        return;
    RQLogLine(message);
    if (m_logUploader) {
        const auto& uuid = credentials->personUUID;
        m_logUploader(message, uuid && !uuid->empty() ? *uuid : "0", *credentials->token);
    }
}

std::size_t RQTypeValidationReporter::occurrenceCount(const std::string& message) const
{
    // Uses find because operator[] would add an entry for each message asked about.
    auto it = m_occurrences.find(message);
    return it == m_occurrences.end() ? 0 : it->second;
}

void RQReportTypeValidationError(const std::string& message)
{
    RQTypeValidationReporter::shared().report(message);
}

// The key path is part of the text, so "legs.1" and "legs.2" count as different messages.
void RQReportTypeValidationError(
    std::string_view callerClass, std::string_view found, std::string_view expected, std::string_view keyPath)
{
    std::string message = "TYPE VALIDATION ERROR: ";
    message.append(callerClass);
    message += " returned ";
    message.append(found);
    message += " instead of ";
    message.append(expected);
    message += " for key ";
    message.append(keyPath);
    RQReportTypeValidationError(message);
}

} // namespace rider
