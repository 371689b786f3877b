"""The editor's window as a user meets it: captions, client area and element places in twips,
and a file with the bytes that an editor most easily damages."""

CAPTION_AT_START = "カルドリン - 文書1.txt"
CLIENT = (11880, 8310)

# left, top, width, height
DOCUMENT = (0, 2280, 11850, 5295)  # T


def caption(name):
    return "カルドリン - " + name


def _hex(text):
    return bytes.fromhex(text.replace("\n", " "))


# Each line holds what an editor most easily damages; the comments give the characters.
ODD_BYTES = b"".join([
    # 表示\t末尾の空白 (a trail byte 0x5C, a tab, two trailing spaces), CR LF
    _hex("95 5c 8e a6 09 96 96 94 f6 82 cc 8b f3 94 92 20 20 0d 0a"),
    # half-width katakana ｶﾀｶﾅ, a lone LF inside the line, "x", CR LF
    _hex("b6 c0 b6 c5 0a 78 0d 0a"),
    # NEC row 13 ① (87 40), IBM ⅰ (FA 40), NEC-selected IBM ⅰ (EE EF), NEC ∵ (87 9A),
    # IBM ¬ (FA 54), 髙 (FB FC), CR LF
    _hex("87 40 fa 40 ee ef 87 9a fa 54 fb fc 0d 0a"),
    # bytes that form no character: 80, A0, FD, FE, FF, an unused code 85 40, CR LF
    _hex("80 a0 fd fe ff 85 40 0d 0a"),
    # "a", a lone CR, "b", and a last line without a line end that ends in a lead byte
    _hex("61 0d 62 0d 0a 7e 5c 81"),
])

# Opened and saved unchanged: every line keeps its bytes, the code page's duplicate codes
# included; the lone CR becomes CR LF, the last line gains its line end, and Save adds one CR LF.
ODD_BYTES_SAVED = b"".join([
    _hex("95 5c 8e a6 09 96 96 94 f6 82 cc 8b f3 94 92 20 20 0d 0a"),
    _hex("b6 c0 b6 c5 0a 78 0d 0a"),
    _hex("87 40 fa 40 ee ef 87 9a fa 54 fb fc 0d 0a"),
    _hex("80 a0 fd fe ff 85 40 0d 0a"),
    _hex("61 0d 0a 62 0d 0a 7e 5c 81 0d 0a 0d 0a"),
])
