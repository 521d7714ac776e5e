import { SystemSettingsCard } from './settings/SystemSettingsCard';
import { PredictorsCard } from './settings/PredictorsCard';
import { CsvImportCard } from './settings/CsvImportCard';
import { DbUploadCard } from './settings/DbUploadCard';
import { ResetCard } from './settings/ResetCard';
import { AutostartCard } from './settings/AutostartCard';
import { ExportCard } from './settings/ExportCard';

export function SettingsView() {
  return (
    <div class="grid">
      <SystemSettingsCard />
      <AutostartCard />
      <PredictorsCard />
      <CsvImportCard />
      <DbUploadCard />
      <ExportCard />
      <ResetCard />
    </div>
  );
}
