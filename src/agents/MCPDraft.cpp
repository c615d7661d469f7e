/*
 * Keeps the process-wide record of open drafts and replays edits on each draft's private project
 * copy. A draft is entered twice, in the registry that find() reads and in a locked set of tokens
 * that isOpen() reads from another thread. New steps are applied straight to the current project,
 * while undo() and redo() move a step between two stacks and rebuild the project from the base.
 */
#include "agents/MCPDraft.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "model/Uuid.h"

namespace lumivane {

namespace {

// Allocated once and not freed, so lookups stay valid even while static objects are being
// destroyed at exit.
std::map<std::string, std::shared_ptr<MCPDraft>, std::less<>>& registry() {
    static auto* drafts = new std::map<std::string, std::shared_ptr<MCPDraft>, std::less<>>;
    return *drafts;
}

// The open tokens again, for the listener thread, which must not touch the registry itself.
struct OpenTokens {
    std::mutex lock;
    std::set<std::string, std::less<>> tokens;
};

OpenTokens& openTokens() {
    static auto* tokens = new OpenTokens;
    return *tokens;
}

// The text of a random UUID, without hyphens and in lower case. Lookups compare it exactly, so a
// token in another case or with hyphens finds nothing.
std::string newToken() {
    std::string text = Uuid::random().string();
    text.erase(std::remove(text.begin(), text.end(), '-'), text.end());
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

MCPDraft::MCPDraft(std::string token, const Project& project, EditorModel* model)
    : token_(std::move(token)), base_(project), project_(project), model_(model) {}

std::shared_ptr<MCPDraft> MCPDraft::open(const Project& project, EditorModel* model) {
    auto draft = std::make_shared<MCPDraft>(newToken(), project, model);
    registry()[draft->token()] = draft;
    auto& open = openTokens();
    std::lock_guard guard(open.lock);
    open.tokens.insert(draft->token());
    return draft;
}

std::shared_ptr<MCPDraft> MCPDraft::find(std::string_view token) {
    const auto& drafts = registry();
    const auto it = drafts.find(token);
    return it == drafts.end() ? nullptr : it->second;
}

bool MCPDraft::isOpen(std::string_view token) {
    auto& open = openTokens();
    std::lock_guard guard(open.lock);
    return open.tokens.find(token) != open.tokens.end();
}

void MCPDraft::close() {
    {
        // The token leaves this set before the registry, the reverse of open(), so a token that
        // isOpen() reports is still registered at that moment.
        auto& open = openTokens();
        std::lock_guard guard(open.lock);
        if (const auto it = open.tokens.find(token_); it != open.tokens.end()) open.tokens.erase(it);
    }
    auto& drafts = registry();
    // This may release the last reference and destroy the draft, so no member may be touched
    // afterwards.
    if (const auto it = drafts.find(token_); it != drafts.end() && it->second.get() == this) drafts.erase(it);
}

void MCPDraft::noteCall(std::string tool) {
    ++calls_;
    lastTool_ = std::move(tool);
}

void MCPDraft::record(const Step& edits) {
    if (edits.empty()) return;
    for (const auto& edit : edits) edit.apply(project_, 1.0);
    steps_.push_back(edits);
    undone_.clear();
}

void MCPDraft::undo() {
    if (steps_.empty()) return;
    undone_.push_back(std::move(steps_.back()));
    steps_.pop_back();
    rebuild();
}

void MCPDraft::redo() {
    if (undone_.empty()) return;
    steps_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    rebuild();
}

void MCPDraft::rebuild() {
    // Edits have no inverse here, so the whole history is replayed: with steps A and B, an undo
    // gives the base plus A. The cost grows with the number of edits.
    Project project = base_;
    for (const auto& step : steps_)
        for (const auto& edit : step) edit.apply(project, 1.0);
    project_ = std::move(project);
}

std::vector<MagicEdit> MCPDraft::allEdits() const {
    std::vector<MagicEdit> edits;
    for (const auto& step : steps_) edits.insert(edits.end(), step.begin(), step.end());
    return edits;
}

void MCPDraft::addAsset(const MediaAsset& asset) {
    if (std::any_of(project_.assets.begin(), project_.assets.end(),
                    [&](const MediaAsset& a) { return a.id == asset.id; }))
        return;
    // An asset is not a step, so it must be in the base too, or the next rebuild would lose it.
    base_.assets.push_back(asset);
    project_.assets.push_back(asset);
}

}  // namespace lumivane
