// The licence agreements shown when no licence file lies beside the setup: English, and German
// for German-speaking users. Code page 1252; "$PROGRAM" names the product and its version.
#include "setup/install_pages.h"

namespace {

const char kEnglishLicense[] =
    "LICENCE AGREEMENT FOR $PROGRAM\n"
    "\n"
    "Please read this agreement carefully before you install the software. By installing or using $PROGRAM you accept the terms below. If you do not accept them, do not install the software.\n"
    "\n"
    "1. Licence. The maker grants you the right to install $PROGRAM on the computers of your own organisation and to use it there, within the number of licences you acquired.\n"
    "\n"
    "2. Restrictions. You may not sell, rent or lend the software, and you may not change, decompile or disassemble it unless the law expressly allows this.\n"
    "\n"
    "3. Copies. You may make one copy of the software for backup purposes. The maker's copyright notices must remain on every copy.\n"
    "\n"
    "4. Ownership. The software and its documentation remain the property of the maker. This agreement gives you a right of use, not ownership.\n"
    "\n"
    "5. Warranty. The software is supplied as it is. The maker does not warrant that it is free of errors or that it suits a particular purpose.\n"
    "\n"
    "6. Liability. The maker is liable only for damage caused intentionally or by gross negligence. Liability for lost data or lost profit is excluded as far as the law permits.\n"
    "\n"
    "7. End. The licence ends when you break one of its terms. You must then delete every copy of the software.\n"
    "\n"
    "8. Law. This agreement is governed by the law of the maker's country of residence.\n";

const char kGermanLicense[] =
    "LIZENZVERTRAG F\xDCR $PROGRAM\n"
    "\n"
    "Bitte lesen Sie diesen Vertrag sorgf\xE4ltig, bevor Sie die Software installieren. Mit der Installation oder Nutzung von $PROGRAM erkennen Sie die folgenden Bedingungen an. Wenn Sie ihnen nicht zustimmen, installieren Sie die Software nicht.\n"
    "\n"
    "1. Nutzungsrecht. Der Hersteller r\xE4umt Ihnen das Recht ein, $PROGRAM auf den Computern Ihrer eigenen Organisation zu installieren und dort im Umfang der erworbenen Lizenzen zu nutzen.\n"
    "\n"
    "2. Einschr\xE4nkungen. Sie d\xFCrfen die Software weder verkaufen, vermieten noch verleihen und sie nicht ver\xE4ndern, dekompilieren oder disassemblieren, soweit das Gesetz dies nicht ausdr\xFC" "cklich erlaubt.\n"
    "\n"
    "3. Kopien. Sie d\xFCrfen eine Sicherungskopie der Software anfertigen. Die Urheberrechtsvermerke des Herstellers m\xFCssen auf jeder Kopie erhalten bleiben.\n"
    "\n"
    "4. Eigentum. Die Software und ihre Dokumentation bleiben Eigentum des Herstellers. Dieser Vertrag gibt Ihnen ein Nutzungsrecht, kein Eigentum.\n"
    "\n"
    "5. Gew\xE4hrleistung. Die Software wird so geliefert, wie sie ist. Der Hersteller gew\xE4hrleistet nicht, dass sie fehlerfrei ist oder sich f\xFCr einen bestimmten Zweck eignet.\n"
    "\n"
    "6. Haftung. Der Hersteller haftet nur f\xFCr Sch\xE4" "den, die er vors\xE4tzlich oder grob fahrl\xE4ssig verursacht. Die Haftung f\xFCr verlorene Daten oder entgangenen Gewinn ist ausgeschlossen, soweit das Gesetz es zul\xE4sst.\n"
    "\n"
    "7. Ende. Die Lizenz endet, wenn Sie gegen eine ihrer Bedingungen versto\xDF" "en. Sie m\xFCssen dann alle Kopien der Software l\xF6schen.\n"
    "\n"
    "8. Recht. F\xFCr diesen Vertrag gilt das Recht des Landes, in dem der Hersteller seinen Sitz hat.\n";

}  // namespace

const char* BuiltInLicense(int language) { return language == 49 ? kGermanLicense : kEnglishLicense; }
