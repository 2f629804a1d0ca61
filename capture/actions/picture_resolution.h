#pragma once
// The resolution saved and copied pictures carry, derived per axis from the configured
// monitor size.

// Stores the resolution into the working picture's header; the picture must exist.
void SetPictureResolution();
