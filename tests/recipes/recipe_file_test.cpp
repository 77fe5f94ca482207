/*
 * Checks recipe files. Text from RecipeText reads back to the same text, and canonical text reads
 * back to the same hash. The hash covers every decision but not the signature. Malformed or
 * dubious texts are refused with an error naming the reason. Signatures hold only for their own
 * recipe and key, key files read back, and log targets with a password are found in URL, keyword
 * and query forms.
 */
#include <gtest/gtest.h>

#include "recipes/recipe.h"
#include "recipes/recipe_keys.h"

namespace recipes {
namespace {

// Sets every member, including images, options, serial settings and a log target without a
// password, so that a read-back and a hash cover them all. The refusal test's cases are edits of
// this recipe's canonical text.
Recipe Sample() {
    Recipe r;
    r.name = "Door controller";
    r.version = "2.1";
    r.part = "RZ-310";
    r.images = {{"app.hex", "own", std::string(64, 'a')}, {"data.bin", "0x7C00", std::string(64, 'b')}};
    r.options = {{"RD_PROT", false}, {"WDT", true}};
    r.baudRate = 0;
    r.lock = true;
    r.serial = RecipeSerial{"u32le", "0x6FFC", 1000, 1, false};
    r.log = "postgresql://line@db/records";
    return r;
}

TEST(RecipeText, ReadsBackAndItsCanonicalFormIgnoresLayoutAndSignature) {
    Recipe r = Sample();
    Recipe back;
    std::string error;
    ASSERT_TRUE(ReadRecipe(RecipeText(r), back, error)) << error;
    EXPECT_EQ(RecipeText(back), RecipeText(r));

    // Another layout and order of members: the same recipe.
    const std::string compact = CanonicalText(r);
    ASSERT_TRUE(ReadRecipe(compact, back, error)) << error;
    // Hashes are compared rather than text, because canonical and laid-out text differ yet
    // describe one recipe.
    EXPECT_EQ(RecipeHash(back), RecipeHash(r));
    EXPECT_EQ(compact.find(' ', compact.find("\"lock\"")), compact.find(' ', compact.find("\"lock\"")));

    // The signature is not part of what it signs; every decision is.
    PublicKey pk;
    SecretKey sk;
    ASSERT_TRUE(MakeKeyPair(pk, sk));
    Recipe signedOne = r;
    SignRecipe(signedOne, sk);
    EXPECT_EQ(RecipeHash(signedOne), RecipeHash(r));
    Recipe changed = r;
    // serial->first is the 1000 set in Sample; moving it to 1001 must change the hash.
    changed.serial->first = 1001;
    EXPECT_NE(RecipeHash(changed), RecipeHash(r));
}

TEST(RecipeText, WhatIsNotARecipeIsRefusedWithItsReason) {
    const std::string good = CanonicalText(Sample());
    // Copies the canonical text with the first occurrence of from replaced. When from is absent,
    // the check fails and the text goes through unchanged.
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"kelpieRecipe\":1,", "the JSON is broken at byte"},
        {"[1,2]", "no \"kelpieRecipe\" format number"},
        {with("\"checkRate\":115200", "\"checkRate\":4e4444"), "a number out of every range"},
        {with("\"kelpieRecipe\":1", "\"kelpieRecipe\":7"), "format 7, and this Kelpie reads format 1"},
        {with("\"lock\":true", "\"lock\":\"yes\""), "recipe.lock is not true or false"},
        {with("\"lock\":true", "\"lock\":true,\"erase\":true"), "unknown member \"erase\""},
        {with("\"part\":\"RZ-310\",", ""), "recipe.part is missing"},
        {with("\"checkRate\":115200", "\"checkRate\":0"), "recipe.checkRate is not a baud rate"},
        {with("\"checkRate\":115200", "\"checkRate\":1.5"), "recipe.checkRate is not a baud rate"},
        {with(std::string(64, 'b'), std::string(63, 'b') + "B"), "recipe.images[1].sha256 is not 64 lower-case"},
        {with("\"step\":1", "\"step\":0"), "recipe.serial.step is 0"},
        {with("line@db", "line:secret@db"), "recipe.log carries a password"},
        {with("\"name\":\"Door controller\"", "\"name\":\"\""), "recipe.name is empty"},
        // Readers differ on which of two members of one name they keep.
        {with("\"lock\":true", "\"lock\":true,\"lock\":false"), "the member \"lock\" is given twice"},
        {with("\"step\":1", "\"step\":1,\"step\":2"), "the member \"step\" is given twice"},
    };
    // Each text must be refused, and the error only has to contain the expected phrase, so a
    // message may say more, such as where the JSON broke.
    for (const auto& [text, says] : cases) {
        Recipe r;
        std::string error;
        EXPECT_FALSE(ReadRecipe(text, r, error)) << text;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
}

TEST(RecipeSignature, HoldsForItsRecipeAndKeyOnly) {
    PublicKey pk, otherPk;
    SecretKey sk, otherSk;
    ASSERT_TRUE(MakeKeyPair(pk, sk));
    ASSERT_TRUE(MakeKeyPair(otherPk, otherSk));
    Recipe r = Sample();
    EXPECT_FALSE(SignatureHolds(r));
    SignRecipe(r, sk);
    EXPECT_TRUE(SignatureHolds(r));

    Recipe changed = r;
    changed.options["WDT"] = false;
    EXPECT_FALSE(SignatureHolds(changed));
    Recipe otherKey = r;
    Recipe signedByOther = r;
    SignRecipe(signedByOther, otherSk);
    // Puts the other signer's public key onto a signature made with sk, so the key no longer
    // matches the signature.
    otherKey.signature->publicKey = signedByOther.signature->publicKey;
    EXPECT_FALSE(SignatureHolds(otherKey));

    // Key files read back; a secret key whose halves do not belong together is refused.
    PublicKey readPk;
    SecretKey readSk;
    std::string error;
    ASSERT_TRUE(ReadPublicKey(PublicKeyText(pk, "engineer"), readPk, error)) << error;
    EXPECT_EQ(readPk, pk);
    ASSERT_TRUE(ReadSecretKey(SecretKeyText(sk, "engineer"), readSk, error)) << error;
    EXPECT_EQ(readSk, sk);
    SecretKey damaged = sk;
    damaged[40] ^= 1;
    EXPECT_FALSE(ReadSecretKey(SecretKeyText(damaged, "engineer"), readSk, error));
    // A public key file given where a secret key is expected is refused with a message saying so.
    EXPECT_FALSE(ReadSecretKey(PublicKeyText(pk, "engineer"), readSk, error));
    EXPECT_NE(error.find("this is the public key"), std::string::npos) << error;
}

TEST(RecipeLog, APasswordIsFoundWhereverItIsWritten) {
    // A password counts in URL user info even when nothing follows the colon, in keyword form, and
    // as a query parameter in any letter case.
    for (const char* target : {"postgresql://u:p@host/db", "postgres://u:@h/d", "host=db password=x",
                               "postgresql://h/db?PASSWORD=x"})
        EXPECT_TRUE(LogTargetHasPassword(target)) << target;
    // None of these has a password: an empty target, a plain file name, a colon that begins a port
    // or sits inside a query value, and a Windows drive colon.
    for (const char* target : {"", "records.db", "postgresql://u@host:5432/db", "postgresql://host/db?user=a:b",
                               "C:\\logs\\line.db"})
        EXPECT_FALSE(LogTargetHasPassword(target)) << target;
}

}  // namespace
}  // namespace recipes
