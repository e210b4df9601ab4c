#pragma once

#include <string>
#include <vector>

namespace eng {
class View;
} // namespace eng

namespace yomineko {

// Which rasterisation of the art a screen loads: the 2x pictures of the resource tree, or
// their 4x twins under "4x/" on screens that show many pixels a point. A picture's size in
// points is its pixel size over the content scale, and a twin has exactly twice the pixels,
// so either set gives the same layout.
struct PictureSet {
    float contentScale;                       // pixels per design point of the pictures
    std::vector<std::string> resolutionFolders; // searched before the plain tree

    // The set for a screen of pixelsPerPoint (the view's scale); has4x tells whether the
    // tree holds the 4x folder (a tree built without it always gives the 2x set).
    static PictureSet forScreen(float pixelsPerPoint, bool has4x);
    // Chooses for the view (its design resolution already set) and the resource root, and
    // applies the choice: the director's content scale and the resolution folders. When the
    // folders change, cached textures and sprite frames of the other set are dropped.
    static PictureSet apply(const eng::View& view);

    bool operator==(const PictureSet& o) const {
        return contentScale == o.contentScale && resolutionFolders == o.resolutionFolders;
    }
};

} // namespace yomineko
