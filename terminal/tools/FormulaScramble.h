#pragma once
// The fixed values of the scramble of SelfIndex.dat and the formula exchange
// files: a key of 91 printable ASCII characters and a one-byte mask. They are
// the same in every installation, so exchange files travel between them. Plain
// constants: the build tool that writes the shipped SelfIndex.dat includes
// this header too.
//
// Scramble of an image of n bytes: byte i ^= key[i % 91]; byte 0 ^= mask; then
// for i from 1 upwards byte i ^= the scrambled byte i - 1.
const int FORMULA_SCRAMBLE_KEY_LENGTH = 91;
const char FORMULA_SCRAMBLE_KEY[FORMULA_SCRAMBLE_KEY_LENGTH + 1] =
    "*OW0Lje({'F5^'tid>qGmRV%B3.YSLPEwVrs(xW|ir<w*lCiphK3b>LCnZrb|}cSE|j$i5#;,I*(|}R|x)ZL+`:YIa6";
const unsigned char FORMULA_SCRAMBLE_MASK = 0x5A;
static_assert(sizeof(FORMULA_SCRAMBLE_KEY) == FORMULA_SCRAMBLE_KEY_LENGTH + 1, "scramble key is 91 characters");

// The header text of an exchange file ("自定义公式文件" in GBK) with its NUL.
const int FORMULA_EXCHANGE_HEADER_SIZE = 15;
const unsigned char FORMULA_EXCHANGE_HEADER[FORMULA_EXCHANGE_HEADER_SIZE] = {
    0xD7, 0xD4, 0xB6, 0xA8, 0xD2, 0xE5, 0xB9, 0xAB, 0xCA, 0xBD, 0xCE, 0xC4, 0xBC, 0xFE, 0x00};
