<?php
// Sample ZavuzaDa script plugin.
//
// Writes the job's document as "<symbol>.txt" into the job's working folder:
// the header, the customer and every position. Everything the program hands
// over arrives in $_SERVER as text (Windows-1250 bytes, dates as yyyy.mm.dd,
// numbers with a point), so the file is a Windows-1250 text too; texts of
// the script itself are written with Windows-1250 escapes (\xb3 is "ł").
// Class L documents never reach a script (they have no customer).

$v = $_SERVER;

// The header, its customer and its positions live under a prefix per class.
switch ($v['ExDok_DokKlasa']) {
    case 'D':
    case 'E':
        $header = 'ExDok_Oew_';
        $customer = 'ExDok_Oew_Kon_';
        $positions = 'ExDok_Roz_';
        break;
    case 'N':
        $header = 'ExDok_Ofe_';
        $customer = 'ExDok_Ofe_Kon_';
        $positions = 'ExDok_Ofp_';
        break;
    default:
        // Errors of the E_USER_ERROR level fail the job with this message.
        trigger_error("Nieobs\xb3ugiwana klasa dokumentu", E_USER_ERROR);
}

$symbol = trim($v[$header . 'Dokument']);
$lines = [];
$lines[] = 'Dokument:   ' . $symbol . ' (klasa ' . $v['ExDok_DokKlasa'] . ')';
$lines[] = 'Nadawca:    ' . $v['JobInfo_FrmNazwa'];
$lines[] = 'Data:       ' . $v[$header . 'Data'] . '   Termin: ' . $v[$header . 'Termin'];
$lines[] = 'Odbiorca:   ' . $v[$customer . 'Nazwa'] . ' (' . $v[$customer . 'Logo'] . ')';
$lines[] = 'Adres:      ' . $v[$customer . 'Adres'];
$lines[] = 'NIP:        ' . $v[$customer . 'Ident'];
$lines[] = 'Pozycje:';

$count = (int)$v[$positions . 'Length'];
for ($i = 0; $i < $count; $i++) {
    $p = $positions . $i . '_';
    // Offer positions have no article variables: show the article's id.
    $article = isset($v[$p . 'Art_Indeks'])
        ? $v[$p . 'Art_Indeks'] . ' ' . $v[$p . 'Art_Artykul']
        : "artyku\xb3 nr " . $v[$p . 'Poz'];
    $lines[] = sprintf('%3d. %-43s %10s %12s', $i + 1, $article, $v[$p . 'Ilosc'],
                       $v[$p . 'CenaNetto']);
}

$file = $v['GenerateInfo_Dir'] . str_replace(['/', ' '], '_', $symbol) . '.txt';
if (file_put_contents($file, implode("\r\n", $lines) . "\r\n") === false) {
    trigger_error("Nie mo\xbfna zapisa\xe6 pliku " . $file, E_USER_ERROR);
}
