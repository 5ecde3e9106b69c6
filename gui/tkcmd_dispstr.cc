// Display strings and colours: parsing for the script, hash codes, HSB colours, tinted images.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <tk.h>

#include "gui/tkcmd.h"
#include "kernel/cdispstr.h"
#include "kernel/cgate.h"
#include "kernel/cmodule.h"

namespace tkcmd {

// Sums each byte, scrambled to 0..255, times its position, so the order of characters counts. The
// first byte has position 0 and adds nothing: "ab" and "xb" both give 1 * (98 * 173 % 256) = 58.
// The empty string gives 0.
int getStringHashCode_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc == 2);
    // 32-bit arithmetic that wraps, done unsigned so that the wrap is defined.
    uint32_t h = 0;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(argv[1]);
    for (uint32_t i = 0; s[i]; i++)
        h += i * ((s[i] * 173u) % 256u);
    // Read as signed 32-bit, so sums from 2^31 up come out negative, the same on platforms with a
    // 32-bit or a 64-bit long.
    return ok(interp, std::to_string((long)(int32_t)h));
}

// Two hex digits of either case as 0..255, or -1 if one is not a digit: "7F" gives 7 * 16 + 15 =
// 127. Both characters are read unconditionally, so the caller checks the length first.
int hexByte(const char* s)
{
    auto digit = [](char c) {
        return c >= '0' && c <= '9'   ? c - '0'
               : c >= 'a' && c <= 'f' ? c - 'a' + 10
               : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                      : -1;
    };
    int hi = digit(s[0]), lo = digit(s[1]);
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

// Converts by the usual six-sector colour wheel: "@00ffff" gives "#ff0000" and "@80ffff" gives
// "#00ffff".
int hsbToRgb_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc >= 2);
    const char* text = argv[1];
    const char* malformed = "malformed HSB color, format is @hhssbb where h,s,b are hex digits";
    if (text[0] != '@' || strlen(text) != 7)
        return error(interp, malformed);
    int hb = hexByte(text + 1), sb = hexByte(text + 3), bb = hexByte(text + 5);
    if (hb < 0 || sb < 0 || bb < 0)
        return error(interp, malformed);
    // Dividing by 256 rather than 255 keeps all three below 1, so the hue never wraps round to a
    // seventh sector.
    double h = hb / 256.0, s = sb / 256.0, v = bb / 256.0;
    double r, g, b;
    if (v == 0) {
        r = g = b = 0;
    }
    else if (s == 0) {
        r = g = b = v;
    }
    else {
        // The whole part picks the sector, 0 to 5, and the fraction f is the place within it. One
        // component is v, one the minimum p, and the third falls (q) or rises (t) with f.
        double sector = h * 6;
        int i = (int)sector;
        double f = sector - i;
        double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
        switch (i) {
        case 0:
            r = v, g = t, b = p;
            break;
        case 1:
            r = q, g = v, b = p;
            break;
        case 2:
            r = p, g = v, b = t;
            break;
        case 3:
            r = p, g = q, b = v;
            break;
        case 4:
            r = t, g = p, b = v;
            break;
        default:
            r = v, g = p, b = q;
            break;
        }
    }
    // Scales back by 256; the cap keeps a component of 1.0 from becoming 256, which would print as
    // three digits.
    auto byte = [](double c) {
        double x = c * 256;
        return (unsigned)(x > 255 ? 255 : x);
    };
    char buf[16];
    snprintf(buf, sizeof(buf), "#%2.2x%2.2x%2.2x", byte(r), byte(g), byte(b));
    return ok(interp, buf);
}

// Sets arrayName(tag) to the list of the tag's arguments, for every tag of the display string.
int displayStringToArray(Tcl_Interp* interp, const cDisplayString& ds, const char* arrayName)
{
    for (int k = 0; k < ds.getNumTags(); k++) {
        Tcl_Obj* args = Tcl_NewListObj(0, nullptr);
        for (int i = 0; i < ds.getNumArgs(k); i++) {
            const char* arg = ds.getTagArg(k, i);
            Tcl_ListObjAppendElement(interp, args, Tcl_NewStringObj(arg ? arg : "", -1));
        }
        // On failure, for instance when arrayName is a plain variable, tags stored earlier stay
        // set. Elements already in the array for other tags are not cleared.
        if (!Tcl_SetVar2Ex(interp, arrayName, ds.getTagName(k), args, TCL_LEAVE_ERR_MSG))
            return TCL_ERROR;
    }
    return TCL_OK;
}

// The subcommand comes second, after the display string or object reference it works on. The first
// check only makes argv[2] readable; each branch then checks its exact count.
int displayString_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    ARGCOUNT(argc >= 3);
    const char* sub = argv[2];
    if (strcmp(sub, "ptrparse") == 0) {
        if (argc != 4)
            return error(interp, "wrong argcount for ptrparse");
        // Only references that the program handed out reach an object: the display string is
        // that of the module or gate the reference denotes.
        OBJECT_ARG(obj, argv[1]);
        cDisplayString* ds = nullptr;
        if (cModule* mod = dynamic_cast<cModule*>(obj))
            ds = &mod->displayString();
        else if (cGate* gate = dynamic_cast<cGate*>(obj))
            ds = &gate->displayString();
        if (!ds)
            return error(interp, "object has no display string");
        return displayStringToArray(interp, *ds, argv[3]);
    }
    if (strcmp(sub, "parse") == 0) {
        if (argc != 4)
            return error(interp, "wrong argcount for parse");
        cDisplayString ds;
        ds.parse(argv[1]);
        return displayStringToArray(interp, ds, argv[3]);
    }
    if (strcmp(sub, "getTagArg") == 0) {
        if (argc != 5)
            return error(interp, "wrong argcount for getTagArg");
        cDisplayString ds;
        ds.parse(argv[1]);
        // atoi turns a non-numeric index into 0, and a null answer reaches the script as an empty
        // string.
        const char* arg = ds.getTagArg(argv[3], atoi(argv[4]));
        return ok(interp, arg ? arg : "");
    }
    return error(interp, "bad command");
}

// Tints a photo image in place. Every check comes before the pixel loop, so a refused call leaves
// the image unchanged.
int colorizeImage_cmd(ClientData, Tcl_Interp* interp, int argc, const char** argv)
{
    if (argc != 4)
        return error(interp, "3 args expected");
    // Without Tk in the interpreter there are no images (and Tk's image table must not be read).
    Tk_Window mainWin = Tk_MainWindow(interp);
    Tk_PhotoHandle photo = mainWin ? Tk_FindPhoto(interp, argv[1]) : nullptr;
    if (!photo)
        return error(interp, "image doesn't exist or is not a photo image");
    Tk_PhotoImageBlock block;
    // The block points at the image's own pixels, not at a copy, so the writes below change the
    // image itself.
    Tk_PhotoGetImage(photo, &block);
    if (block.pixelSize != 4)
        return error(interp, "unsupported pixelsize in photo image");
    XColor* color = Tk_GetColor(interp, mainWin, Tk_GetUid(argv[2]));
    if (!color)
        return error(interp, "invalid color");
    // X colour channels have 16 bits; the shift brings them to the pixels' 0..255. They are copied
    // out before the colour is freed.
    int cr = color->red >> 8, cg = color->green >> 8, cb = color->blue >> 8;
    Tk_FreeColor(color);
    double weight = atol(argv[3]) / 100.0;
    if (weight < 0 || weight > 1)
        return error(interp, "colorizing weight is out of range, should be between 0 and 100");
    auto clamp = [](int v) { return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < block.height; y++) {
        // Rows are pitch bytes apart, which may be more than width * pixelSize.
        unsigned char* pixel = block.pixelPtr + y * block.pitch;
        for (int x = 0; x < block.width; x++, pixel += block.pixelSize) {
            unsigned char& r = pixel[block.offset[0]];
            unsigned char& g = pixel[block.offset[1]];
            unsigned char& b = pixel[block.offset[2]];
            // Taken before the channels are overwritten, since r, g and b are references into the
            // pixel. The fourth byte, at offset[3], is not touched.
            int lum = (int)(0.2126 * r + 0.7152 * g + 0.0722 * b);
            // Blends the tinted brightness with the old value. For pixel (200, 100, 50) lum is
            // 117; with a red channel of 255, weight 1 gives 117 * 255 / 128 = 233 and weight 0.5
            // gives 216. Bright pixels can pass 255, hence the clamp.
            r = clamp((int)(lum * weight * cr / 128 + (1 - weight) * r));
            g = clamp((int)(lum * weight * cg / 128 + (1 - weight) * g));
            b = clamp((int)(lum * weight * cb / 128 + (1 - weight) * b));
        }
    }
    return TCL_OK;
}

} // namespace tkcmd
