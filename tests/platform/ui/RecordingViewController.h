/*
 * Turns lifecycle, containment and, on request, layout callbacks into lines of text such as
 * "a.willAppear", made of the controller's name, a dot and the event. Controllers given the same
 * Journal append to one list, so its order is the order of the calls across them. A test drives
 * the controllers and then calls take(), which hands the entries over and leaves the list empty
 * for the next step.
 */
#pragma once

// View controllers that write their callbacks into one journal, so a test can read the order in
// which several controllers heard them.

#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavo::test {

class Journal {
public:
    void add(std::string entry) { m_entries.push_back(std::move(entry)); }
    // The entries since the last take.
    std::vector<std::string> take() { return std::exchange(m_entries, {}); }

private:
    std::vector<std::string> m_entries;
};

class RecordingViewController : public platform::ViewController {
public:
    // The journal must not be null: add() uses it without a check.
    RecordingViewController(std::string name, std::shared_ptr<Journal> journal)
        : m_name(std::move(name))
        , m_journal(std::move(journal))
    {
    }

    const std::string& name() const { return m_name; }
    // Off until a test sets it, so that layout passes do not mix their entries into a lifecycle
    // sequence.
    bool recordsLayout { false };

    void viewDidLoad() override
    {
        // The base runs first here and in the overrides below, so whatever it makes other
        // controllers record comes before this entry.
        ViewController::viewDidLoad();
        add("didLoad");
    }
    void viewWillAppear(bool animated) override
    {
        ViewController::viewWillAppear(animated);
        add(animated ? "willAppear(animated)" : "willAppear");
    }
    void viewDidAppear(bool animated) override
    {
        ViewController::viewDidAppear(animated);
        add(animated ? "didAppear(animated)" : "didAppear");
    }
    void viewWillDisappear(bool animated) override
    {
        ViewController::viewWillDisappear(animated);
        add(animated ? "willDisappear(animated)" : "willDisappear");
    }
    void viewDidDisappear(bool animated) override
    {
        ViewController::viewDidDisappear(animated);
        add(animated ? "didDisappear(animated)" : "didDisappear");
    }
    void willMoveToParentViewController(const std::shared_ptr<platform::ViewController>& parent) override
    {
        ViewController::willMoveToParentViewController(parent);
        add("willMove(" + nameOf(parent) + ")");
    }
    void didMoveToParentViewController(const std::shared_ptr<platform::ViewController>& parent) override
    {
        ViewController::didMoveToParentViewController(parent);
        add("didMove(" + nameOf(parent) + ")");
    }
    void viewWillLayoutSubviews() override
    {
        if (recordsLayout)
            add("willLayout");
    }
    void viewDidLayoutSubviews() override
    {
        if (recordsLayout)
            add("didLayout");
    }

private:
    // A null parent, as on removal, gives "-". The recording type is tried first, so such a parent
    // appears under its own name; a navigation controller is "nav" and any other parent "?".
    // Controller a moving into a navigation controller records "a.willMove(nav)".
    static std::string nameOf(const std::shared_ptr<platform::ViewController>& controller)
    {
        if (!controller)
            return "-";
        if (auto recording = std::dynamic_pointer_cast<RecordingViewController>(controller))
            return recording->name();
        if (std::dynamic_pointer_cast<platform::NavigationController>(controller))
            return "nav";
        return "?";
    }
    void add(const std::string& what) { m_journal->add(m_name + "." + what); }

    std::string m_name;
    std::shared_ptr<Journal> m_journal;
};

} // namespace tavo::test
