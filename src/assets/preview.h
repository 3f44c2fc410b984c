#pragma once

// Copies the picture once into display memory: the square x = 1..128, y = 1..128,
// drawn column by column, before the zoom takes over.
void drawPreview();
