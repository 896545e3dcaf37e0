// A small scene of every kind of element, drawn through a view whose context is current.
#pragma once

struct TView3D;

// Uploads a checkered texture into slot 7 the first time (the view's names must exist).
void DrawSampleScene(TView3D& View);
