/*
 * Registers sound files under identifiers and plays each through the output that was set when it
 * was loaded. Creating a sound files it under one identifier in m_files and m_outputs, where
 * playing and disposing look it up; disposal and destruction unload it.
 */
#include "platform/audio/SystemSound.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/SharedInstances.h"

#include <system_error>

namespace platform {

SystemSounds& SystemSounds::shared()
{
    return *SharedInstances::get<SystemSounds>();
}

SystemSounds::SystemSounds() = default;

SystemSounds::~SystemSounds()
{
    for (const auto& [id, output] : m_outputs) {
        if (output)
            output->unload(id);
    }
}

SystemSoundID SystemSounds::createSystemSound(const std::filesystem::path& file)
{
    assertMainThread();
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        log("sounds: no sound file at " + file.string());
        return 0;
    }
    const SystemSoundID id = m_nextID++;
    // With no output the sound is registered all the same, so its plays are recorded. A refused
    // load uses up its identifier: if 1 fails, the next sound gets 2.
    if (m_output && !m_output->load(id, file)) {
        log("sounds: " + file.string() + " cannot be played");
        return 0;
    }
    m_outputs[id] = m_output;
    m_files[id] = file;
    return id;
}

void SystemSounds::disposeSystemSound(SystemSoundID id)
{
    assertMainThread();
    auto file = m_files.find(id);
    if (file == m_files.end())
        return;
    if (auto output = m_outputs[id])
        output->unload(id);
    m_outputs.erase(id);
    m_files.erase(file);
}

void SystemSounds::playAlertSound(SystemSoundID id)
{
    assertMainThread();
    auto file = m_files.find(id);
    if (file == m_files.end())
        return;
    // Recorded before any output is asked, so silent runs give the same list.
    m_played.push_back(file->second);
    if (auto output = m_outputs[id])
        output->play(id);
}

void SystemSounds::setOutput(std::shared_ptr<SoundOutput> output)
{
    m_output = std::move(output);
}

} // namespace platform
