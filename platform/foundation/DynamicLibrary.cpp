/*
 * Wraps dlopen, dlsym and dlclose around a single handle, turning a failed open or lookup into
 * text in m_error.
 */
#include "platform/foundation/DynamicLibrary.h"

#include <dlfcn.h>

namespace platform {

DynamicLibrary::DynamicLibrary(std::string fileName)
    : m_fileName(std::move(fileName))
{
    // RTLD_NOW resolves undefined functions here, so an unmet one fails the open rather than a
    // later call.
    m_handle = dlopen(m_fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        m_error = "cannot load " + m_fileName + (reason ? std::string(": ") + reason : std::string());
    }
}

void DynamicLibrary::close()
{
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

void* DynamicLibrary::find(const char* symbol)
{
    if (!m_handle)
        return nullptr;
    void* address = dlsym(m_handle, symbol);
    if (!address && m_error.empty())
        m_error = m_fileName + " has no " + symbol;
    return address;
}

} // namespace platform
