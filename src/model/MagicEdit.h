#pragma once

#include <functional>
#include <string>
#include <utility>

#include "model/Project.h"

namespace lumivane {

// One edit of the assistant: a change of a project that can be shown in progress, from 0 (not
// started) to 1 (done). Commits always apply it at 1, fully. This is the general form, a labelled
// change applied whole once the edit is done; the assistant's vocabulary of animated edits builds on
// it. Applying never fails.
//
// Thread contract: a value; apply runs on the caller's thread.
class MagicEdit {
public:
    using Body = std::function<void(Project&)>;

    static MagicEdit change(std::string label, Body body) { return MagicEdit(std::move(label), std::move(body)); }

    const std::string& label() const { return label_; }
    // Shows the edit at progress t on the project.
    void apply(Project& project, double t) const {
        if (t >= 1 && body_) body_(project);
    }

private:
    MagicEdit(std::string label, Body body) : label_(std::move(label)), body_(std::move(body)) {}

    std::string label_;
    Body body_;
};

}  // namespace lumivane
