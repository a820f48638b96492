/*
 * Flattens the draw data of a frame into one run of bytes and compares it with the run kept from
 * the previous call. The comparison is exact, and textures take part by id only.
 */
#include "framework/ImGuiPictureChange.hpp"

#include <imgui.h>

#include <cstring>

namespace quelvo
{

namespace
{

// Copies raw bytes, so T must have no unset padding, or two equal pictures could compare as
// different.
template <typename T>
void append(std::vector<unsigned char>& bytes, const T* data, std::size_t count)
{
    const auto* const first = reinterpret_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), first, first + sizeof(T) * count);
}

template <typename T> void appendValue(std::vector<unsigned char>& bytes, const T& value)
{
    append(bytes, &value, 1);
}

} // namespace

bool ImGuiPictureChange::changed(const ImDrawData* drawData)
{
    mCurrent.clear();
    // A null or invalid frame leaves the bytes empty, so two of them in a row count as unchanged.
    if (drawData != nullptr && drawData->Valid)
    {
        appendValue(mCurrent, drawData->DisplayPos);
        appendValue(mCurrent, drawData->DisplaySize);
        appendValue(mCurrent, drawData->FramebufferScale);
        for (int list = 0; list < drawData->CmdListsCount; ++list)
        {
            const ImDrawList& drawList = *drawData->CmdLists[list];
            // Field by field: the command struct has padding whose bytes are
            // not set.
            for (const ImDrawCmd& command : drawList.CmdBuffer)
            {
                appendValue(mCurrent, command.ClipRect);
                appendValue(mCurrent, command.TextureId);
                appendValue(mCurrent, command.VtxOffset);
                appendValue(mCurrent, command.IdxOffset);
                appendValue(mCurrent, command.ElemCount);
                appendValue(mCurrent, command.UserCallback);
            }
            append(mCurrent, drawList.VtxBuffer.Data,
                   static_cast<std::size_t>(drawList.VtxBuffer.Size));
            append(mCurrent, drawList.IdxBuffer.Data,
                   static_cast<std::size_t>(drawList.IdxBuffer.Size));
        }
    }
    // An empty first frame would equal the empty mPrevious, hence the separate flag.
    const bool different = mFirst || mCurrent != mPrevious;
    mFirst = false;
    // Swapping keeps both buffers' memory for reuse; the old bytes now in mCurrent are cleared by
    // the next call.
    mPrevious.swap(mCurrent);
    return different;
}

} // namespace quelvo
