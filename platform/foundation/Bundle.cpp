#include "platform/foundation/Bundle.h"

#include "platform/foundation/Paths.h"
#include "platform/foundation/SharedInstances.h"

#include <fstream>
#include <sstream>

namespace platform {

namespace {

// A relative path that stays inside the folder it is joined to.
bool staysInside(const std::filesystem::path& relative)
{
    if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory())
        return false;
    for (const auto& part : relative) {
        if (part == "..")
            return false;
    }
    return true;
}

std::vector<std::filesystem::path> defaultSearchPaths()
{
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error && program.has_parent_path()) {
        auto folder = program.parent_path();
        paths.push_back(folder / "resources");
        paths.push_back((folder / ".." / "share" / "tavo-rider" / "resources").lexically_normal());
    }
#ifdef TAVO_BUILD_DIR
    // What the build makes of the sources' resources (the pictures rendered ahead of time), found
    // before the sources themselves.
    paths.push_back(std::filesystem::path(TAVO_BUILD_DIR) / "resources");
#endif
#ifdef TAVO_SOURCE_DIR
    paths.push_back(std::filesystem::path(TAVO_SOURCE_DIR) / "resources");
#endif
    // Only the folders there are: every resource looked up, at start-up above all, would otherwise
    // be looked for in each one that is not.
    std::erase_if(paths, [](const std::filesystem::path& folder) {
        std::error_code error;
        return !std::filesystem::is_directory(folder, error);
    });
    return paths;
}

} // namespace

Bundle& Bundle::main()
{
    return *SharedInstances::get<Bundle>();
}

Bundle::Bundle()
    : m_searchPaths(defaultSearchPaths())
{
}

Bundle::~Bundle() = default;

std::vector<std::filesystem::path> Bundle::searchPaths() const
{
    std::lock_guard lock(m_mutex);
    return m_searchPaths;
}

void Bundle::addSearchPathForTesting(const std::filesystem::path& folder)
{
    std::lock_guard lock(m_mutex);
    m_searchPaths.insert(m_searchPaths.begin(), folder);
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name, std::string_view type,
    std::string_view subdirectory) const
{
    if (name.empty())
        return std::nullopt;
    if (type.starts_with('.'))
        type.remove_prefix(1);
    std::string fileName(name);
    if (!type.empty()) {
        fileName += '.';
        fileName += type;
    }
    auto relative = std::filesystem::path(subdirectory) / fileName;
    if (!staysInside(relative))
        return std::nullopt;
    for (const auto& folder : searchPaths()) {
        auto candidate = folder / relative;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> Bundle::readResource(std::string_view name, std::string_view type,
    std::string_view subdirectory) const
{
    auto path = pathForResource(name, type, subdirectory);
    if (!path)
        return std::nullopt;
    return readFile(*path);
}

} // namespace platform
