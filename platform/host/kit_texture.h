// Textures of the drawing kit: PNG images decoded to RGBA texels.
#ifndef POINTCHIP_PLATFORM_KIT_TEXTURE_H
#define POINTCHIP_PLATFORM_KIT_TEXTURE_H

#include <gccore.h>

namespace kit {

struct Texture {
    u8* data;  // width * height texels of R, G, B, A bytes
    int width, height;
};

// Decodes a PNG stream (its length read from its chunks); an image that
// does not decode is a blank strip of 1024 by 8. The texture lives until
// resetTextures.
const Texture& loadTexture(const unsigned char* png);
const Texture* findTexture(const u8* data);
void resetTextures();

}  // namespace kit

#endif
