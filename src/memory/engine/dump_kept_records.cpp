// Dump records kept from the check of the text, and given back as nodes.
//
// Index of this file:
// [SECTION] Noting the records of the check
// [SECTION] Giving the records back
#include "memory/engine/dump_kept_records.h"

#include <cstring>
#include <utility>

//-------------------------------------------------------------------------
// [SECTION] Noting the records of the check
//-------------------------------------------------------------------------

// The check leaves an escaped text as it stands in the file, with the length
// its escapes undone would give: the first backslash then lies within that
// length, and such a text cannot be given back without a parse.
bool DUMP_KEPT_RECORDS::Keep(const JSON_NODE* node)
{
    DUMP_KEPT_NODE* out = nodes_.Append();
    if (!out)
        return false;
    out->key = node->key;
    out->keyId = node->keyId;
    out->lineAndKeyLength = node->lineAndKeyLength;
    out->flags = node->flags;
    out->count = 0;
    out->value.integer = 0;
    if (node->key) {
        const uint32_t keyLength = node->KeyLength();
        if (keyLength >= JSON_NODE::kMaxKeyLength || std::memchr(node->key, '\\', keyLength))
            return false;
    }
    if (node->flags & kJsonText) {
        const char* chars = node->value.text.chars;
        const int32_t length = node->value.text.length;
        if (chars && length > 0 && std::memchr(chars, '\\', static_cast<size_t>(length)))
            return false;
        out->value.chars = chars;
        out->count = chars ? length : 0;
    } else if (node->flags & (kJsonObject | kJsonArray)) {
        out->count = JSON_NODE::GetChildren(node).count;
        if (out->count != node->childCount)
            return false;
    } else {
        std::memcpy(&out->value, &node->value, sizeof(out->value));
    }
    return true;
}

void DUMP_KEPT_RECORDS::Note(const JSON_NODE* record)
{
    if (!usable_ || !record || !(record->flags & kJsonObject))
        return;
    levelNodes_.assign(1, record);
    for (size_t depth = 0; !levelNodes_.empty(); ++depth) {
        if (widest_.size() <= depth)
            widest_.push_back(0);
        if (widest_[depth] < static_cast<int32_t>(levelNodes_.size()))
            widest_[depth] = static_cast<int32_t>(levelNodes_.size());
        nextNodes_.clear();
        for (const JSON_NODE* node : levelNodes_) {
            if (!Keep(node)) {
                Refuse();
                return;
            }
            if (node->flags & (kJsonObject | kJsonArray)) {
                JSON_CHILDREN children = JSON_NODE::GetChildren(node);
                for (int32_t c = 0; c < children.count; ++c)
                    nextNodes_.push_back(children.first + c);
            }
        }
        std::swap(levelNodes_, nextNodes_);
    }
    ++records_;
}

void DUMP_KEPT_RECORDS::Refuse()
{
    Clear();
    usable_ = false;
}

void DUMP_KEPT_RECORDS::Clear()
{
    nodes_.Clear();
    records_ = 0;
    usable_ = true;
    widest_.clear();
    levelNodes_.clear();
    levelNodes_.shrink_to_fit();
    nextNodes_.clear();
    nextNodes_.shrink_to_fit();
}

//-------------------------------------------------------------------------
// [SECTION] Giving the records back
//-------------------------------------------------------------------------

namespace {

// The node as the parse would have made it, texts and key ended in place.
void GiveKeptNode(JSON_NODE* node, const DUMP_KEPT_NODE& kept, JSON_PARSER* parser, int32_t level, int32_t parent)
{
    node->flags = kept.flags;
    node->parser = parser;
    node->key = kept.key;
    node->keyId = kept.keyId;
    node->lineAndKeyLength = kept.lineAndKeyLength;
    node->level = level;
    node->parent = parent;
    node->firstChild = 0;
    node->childCount = 0;
    if (kept.key)
        const_cast<char*>(kept.key)[node->KeyLength()] = 0;
    if (kept.flags & kJsonText) {
        node->value.text.chars = kept.value.chars;
        node->value.text.length = kept.count;
        if (kept.value.chars)
            const_cast<char*>(kept.value.chars)[kept.count] = 0;
    } else if (kept.flags & (kJsonObject | kJsonArray)) {
        node->value.integer = 0;
        node->childCount = kept.count;
    } else {
        std::memcpy(&node->value, &kept.value, sizeof(kept.value));
    }
}

} // namespace

bool DUMP_KEPT_RECORDS::ReadEach(bool (*read)(const JSON_NODE* record, void* context), void* context)
{
    if (!usable_)
        return false;
    if (!replay_)
        replay_ = std::make_unique<JSON_PARSER>();
    JSON_LEVELS& levels = replay_->levels;
    // The room for the widest record at every level, made before any record
    // is given: no record is ever given half made.
    levels.Reset();
    for (size_t depth = 0; depth < widest_.size(); ++depth) {
        const int32_t level = static_cast<int32_t>(depth) + 1;
        if (level >= JSON_LEVELS::kLevelCount) {
            levels.Reset();
            return false;
        }
        int32_t index = 0;
        for (int32_t k = 0; k < widest_[depth]; ++k) {
            if (!levels.Append(level, &index)) {
                levels.Reset();
                return false;
            }
        }
    }
    size_t next = 0;
    while (next < nodes_.Count()) {
        levels.Reset();
        int32_t index = 0;
        JSON_NODE* record = levels.Append(1, &index);
        GiveKeptNode(record, nodes_.At(next++), replay_.get(), 1, 0);
        for (int32_t level = 1; level + 1 < JSON_LEVELS::kLevelCount; ++level) {
            JSON_LEVEL& here = levels.levels[level];
            bool any = false;
            for (int32_t i = 0; i < here.count; ++i) {
                JSON_NODE& parent = here.nodes[i];
                if (parent.childCount <= 0)
                    continue;
                any = true;
                parent.firstChild = levels.levels[level + 1].count;
                for (int32_t c = 0; c < parent.childCount; ++c) {
                    JSON_NODE* child = levels.Append(level + 1, &index);
                    GiveKeptNode(child, nodes_.At(next++), replay_.get(), level + 1, i);
                }
            }
            if (!any)
                break;
        }
        if (!read(record, context))
            break;
    }
    levels.Reset();
    return true;
}
